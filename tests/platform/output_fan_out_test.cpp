// Several outputs as one: each gets every sentence, none holds back another,
// and the close waits for all of them.
#include "platform/output_fan_out.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_output.h"

namespace korvane::platform {
namespace {

// Builds a fan-out over `count` FakeOutputs that share one FakeEventLoop. The fan-out owns each
// output after `add`, and the rig keeps raw pointers to steer and inspect them.
struct FanOutRig {
    FakeEventLoop loop;
    OutputFanOut fanOut { loop };
    std::vector<FakeOutput*> outputs;
    std::vector<Notice> notices;
    int closed = 0;

    explicit FanOutRig(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto output = std::make_unique<FakeOutput>(loop);
            outputs.push_back(output.get());
            // The name given here becomes the notice subject for this member, as "out 0" shows
            // below.
            fanOut.add(std::move(output), "out " + std::to_string(i));
        }
        // The callbacks are set after the members are added; they collect every notice and count
        // the `onClosed` calls.
        fanOut.onNotice = [this](const Notice& n) { notices.push_back(n); };
        fanOut.onClosed = [this] { ++closed; };
    }
};

// Three whole sentences, each ending in CR LF, so that joined they make the expected stream.
const std::string lines[] = { "$GPGGA,1*00\r\n", "$GPRMC,2*00\r\n", "$GPVTG,3*00\r\n" };

TEST(OutputFanOut, EveryOutputGetsEverySentenceAndAStalledOneHoldsBackNone)
{
    FanOutRig rig(3);
    // The stalled output keeps what it is sent in `backlog` until `unstall`.
    rig.outputs[1]->stalled = true;
    rig.outputs[2]->dropAll = true; // a sender whose network refuses
    for (const auto& line : lines)
        rig.fanOut.send(line);
    const std::string all = lines[0] + lines[1] + lines[2];
    EXPECT_EQ(rig.outputs[0]->received, all) << "the stalled one held nothing back";
    EXPECT_EQ(rig.outputs[1]->received, "");
    EXPECT_EQ(rig.outputs[1]->backlog, all);
    rig.outputs[1]->unstall();
    EXPECT_EQ(rig.outputs[1]->received, all);
    // Three sends reach the healthy output, one for each sentence.
    EXPECT_EQ(rig.outputs[0]->sends, 3);
    // An output that drops everything is still a member.
    EXPECT_EQ(rig.fanOut.members().size(), 3u);
}

TEST(OutputFanOut, CloseWaitsForEveryOutputAndSaysSoFromTheLoop)
{
    FanOutRig rig(3);
    // Outputs 0 and 2 finish closing only on `finishClose`, while output 1 closes at once.
    rig.outputs[0]->closeLater = true;
    rig.outputs[2]->closeLater = true;
    rig.fanOut.close();
    // Sends after `close` reach no output, the one already closed included.
    rig.fanOut.send(lines[0]);
    EXPECT_EQ(rig.outputs[1]->received, "") << "nothing is sent once closing";
    for (auto* output : rig.outputs)
        EXPECT_EQ(output->closeCalls, 1);
    rig.loop.runPending();
    EXPECT_EQ(rig.closed, 0);
    rig.outputs[2]->finishClose();
    rig.loop.runPending();
    EXPECT_EQ(rig.closed, 0) << "one still closes";
    rig.outputs[0]->finishClose();
    // The last member has finished, but `onClosed` is raised only on the next loop run.
    EXPECT_EQ(rig.closed, 0) << "from the loop";
    rig.loop.runPending();
    EXPECT_EQ(rig.closed, 1);
    // A second `close` after the fan-out has closed does not raise `onClosed` again.
    rig.fanOut.close();
    rig.loop.runPending();
    EXPECT_EQ(rig.closed, 1) << "closed once";
}

TEST(OutputFanOut, ClosedOutputsAndNoOutputsAtAllStillCloseFromTheLoop)
{
    // Runs once with no outputs and once with two outputs that have both failed.
    for (int count : { 0, 2 }) {
        SCOPED_TRACE(count);
        FanOutRig rig(count);
        for (auto* output : rig.outputs)
            output->fail("gone");
        // Handles the failures first, so that `close` finds every member already stopped.
        rig.loop.runPending();
        rig.fanOut.close();
        EXPECT_EQ(rig.closed, 0) << "never inside close()";
        rig.loop.runPending();
        EXPECT_EQ(rig.closed, 1);
    }
}

// A member's notice is passed on as it is, while its failure becomes an Event notice "has stopped:
// " plus the reason, with the member's name as subject.
TEST(OutputFanOut, AFailingOutputIsANoticeAndTheOthersGoOn)
{
    FanOutRig rig(2);
    rig.outputs[0]->notice({ Notice::Kind::Began, "out 0", "falls behind", "behind" });
    rig.outputs[0]->fail("listener gone");
    rig.loop.runPending();
    rig.fanOut.send(lines[0]);
    EXPECT_EQ(rig.outputs[1]->received, lines[0]);
    ASSERT_EQ(rig.notices.size(), 2u);
    EXPECT_EQ(rig.notices[0].text, "falls behind");
    EXPECT_EQ(rig.notices[0].kind, Notice::Kind::Began);
    EXPECT_EQ(rig.notices[1].subject, "out 0");
    EXPECT_EQ(rig.notices[1].text, "has stopped: listener gone");
    EXPECT_EQ(rig.notices[1].kind, Notice::Kind::Event);
}

TEST(OutputFanOut, AConsumerAtAnyOutputIsOneOfTheWhole)
{
    FanOutRig rig(3);
    int arrived = 0;
    rig.fanOut.onConsumerArrived = [&arrived] { ++arrived; };
    // A fan-out sees consumers once any member watches clients; here none does yet.
    EXPECT_FALSE(rig.fanOut.seesConsumers()) << "datagram-like outputs see nobody";
    rig.outputs[2]->watchesClients = true;
    EXPECT_TRUE(rig.fanOut.seesConsumers());
    EXPECT_FALSE(rig.fanOut.consumerPresent());

    rig.outputs[2]->clientConnects();
    EXPECT_EQ(arrived, 0) << "raised from the loop, not from inside the member's call";
    rig.loop.runPending();
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(rig.fanOut.consumerPresent());
}

} // namespace
} // namespace korvane::platform
