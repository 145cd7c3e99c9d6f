#include "platform/notice_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/fake_message_sink.h"
#include "platform/fake/fake_timer.h"

namespace korvane::platform {
namespace {

using Kind = Notice::Kind;

// A fake timer on a list for as long as the report keeps it.
class ListedTimer : public FakeTimer {
public:
    explicit ListedTimer(std::vector<FakeTimer*>& list)
        : list_(list)
    {
        list_.push_back(this);
    }
    ~ListedTimer() override { std::erase(list_, this); }

private:
    std::vector<FakeTimer*>& list_;
};

// A report over a fake sink, whose quiet periods the test ends by hand.
struct Rig {
    FakeMessageSink sink;
    std::vector<FakeTimer*> timers;
    NoticeReport report { sink, [this] { return std::make_unique<ListedTimer>(timers); } };

    void began(const std::string& subject = "/dev/pts/7", const std::string& state = "overload")
    {
        report.report({ Kind::Began, subject, "the line fell behind", state });
    }
    void ended(const std::string& subject = "/dev/pts/7", const std::string& state = "overload")
    {
        report.report({ Kind::Ended, subject, "the line keeps up again", state });
    }
    // The period of every state ends, as the event loop would deliver it.
    void periodPasses()
    {
        for (auto* t : timers)
            t->fire();
    }
};

TEST(NoticeReportTest, SaysAStateWhenItBeginsAndWhenItEnds)
{
    Rig rig;
    rig.began();
    EXPECT_EQ(rig.sink.lines, std::vector<std::string> { "korvane: /dev/pts/7: the line fell behind" });
    ASSERT_EQ(rig.timers.size(), 1u);
    EXPECT_EQ(rig.timers[0]->lastInterval, NoticeReport::kPeriodMs);

    rig.periodPasses(); // nothing happened meanwhile: nothing to say
    EXPECT_EQ(rig.sink.lines.size(), 1u);
    rig.ended(); // the period was quiet: said at once
    EXPECT_EQ(rig.sink.lines.back(), "korvane: /dev/pts/7: the line keeps up again");
    EXPECT_EQ(rig.sink.lines.size(), 2u);
}

// A line that falls behind and catches up with every sentence: one line for
// the start, then one a period with what happened meanwhile counted.
TEST(NoticeReportTest, CountsWhatHappensWithinAPeriodAndSaysItOnceAtItsEnd)
{
    Rig rig;
    rig.began();
    for (int i = 0; i < 37; ++i) {
        rig.ended();
        rig.began();
    }
    rig.ended();
    EXPECT_EQ(rig.sink.lines.size(), 1u) << "at most one line a period";

    rig.periodPasses();
    ASSERT_EQ(rig.sink.lines.size(), 2u);
    EXPECT_EQ(
        rig.sink.lines[1], "korvane: /dev/pts/7: the line keeps up again (overload began 37 times in the last 5 s)");

    // Still flipping in the next period: one more line, with its own count.
    rig.began();
    rig.ended();
    rig.began();
    EXPECT_EQ(rig.sink.lines.size(), 2u);
    rig.periodPasses();
    ASSERT_EQ(rig.sink.lines.size(), 3u);
    EXPECT_EQ(rig.sink.lines[2], "korvane: /dev/pts/7: the line fell behind (overload began 2 times in the last 5 s)");

    // A state that lasts unchanged says nothing more.
    rig.periodPasses();
    rig.periodPasses();
    EXPECT_EQ(rig.sink.lines.size(), 3u);
}

TEST(NoticeReportTest, ARepeatedBeginningWithoutAnEndIsCountedNotSaid)
{
    Rig rig;
    rig.began();
    rig.began();
    rig.began();
    EXPECT_EQ(rig.sink.lines.size(), 1u);
    rig.periodPasses();
    ASSERT_EQ(rig.sink.lines.size(), 2u);
    EXPECT_EQ(rig.sink.lines[1], "korvane: /dev/pts/7: the line fell behind (overload began 2 times in the last 5 s)");
}

TEST(NoticeReportTest, AnEndWithoutABeginningSaysNothing)
{
    Rig rig;
    rig.ended();
    rig.began();
    rig.ended();
    rig.periodPasses();
    rig.ended();
    EXPECT_EQ(rig.sink.lines,
        (std::vector<std::string> {
            "korvane: /dev/pts/7: the line fell behind", "korvane: /dev/pts/7: the line keeps up again" }));
}

TEST(NoticeReportTest, EachSubjectAndStateHasItsOwnPeriodAndEventsAreSaidAtOnce)
{
    Rig rig;
    rig.began("/dev/pts/7");
    rig.began("tcp 127.0.0.1:10110", "behind");
    rig.report.report({ Kind::Event, "tcp 127.0.0.1:10110", "client 127.0.0.1:40112 connected", "" });
    rig.report.report({ Kind::Event, "tcp 127.0.0.1:10110", "client 127.0.0.1:40112 connected", "" });
    EXPECT_EQ(rig.sink.lines,
        (std::vector<std::string> { "korvane: /dev/pts/7: the line fell behind",
            "korvane: tcp 127.0.0.1:10110: the line fell behind",
            "korvane: tcp 127.0.0.1:10110: client 127.0.0.1:40112 connected",
            "korvane: tcp 127.0.0.1:10110: client 127.0.0.1:40112 connected" }));
    EXPECT_EQ(rig.timers.size(), 2u);
}

// States named after what comes and goes (each TCP client has its own) are
// forgotten once over, said and quiet, so a long run does not pile them up;
// one still on or within its period is kept.
TEST(NoticeReportTest, AStateThatIsOverAndQuietIsForgotten)
{
    Rig rig;
    const std::string server = "TCP 127.0.0.1:10110";
    for (int client = 0; client < 100; ++client) {
        const std::string state = "behind 127.0.0.1:" + std::to_string(40000 + client);
        rig.began(server, state);
        rig.ended(server, state);
        rig.periodPasses(); // says the end
        rig.periodPasses(); // a quiet period
    }
    EXPECT_EQ(rig.sink.lines.size(), 200u);
    rig.began(server, "behind 127.0.0.1:50000");
    EXPECT_EQ(rig.report.trackedStates(), 1u) << "only the one that is on";
    EXPECT_EQ(rig.timers.size(), 1u) << "the others' timers are let go";

    // Forgotten or not, a state is said as before: at once after a quiet
    // period, an end only after a beginning.
    rig.ended(server, "behind 127.0.0.1:40000");
    rig.began(server, "behind 127.0.0.1:40000");
    EXPECT_EQ(rig.sink.lines.back(), "korvane: " + server + ": the line fell behind");
    EXPECT_EQ(rig.sink.lines.size(), 202u);
    EXPECT_EQ(rig.report.trackedStates(), 2u);
}

} // namespace
} // namespace korvane::platform
