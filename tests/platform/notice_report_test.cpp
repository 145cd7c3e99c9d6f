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

// Clients connecting and leaving by the thousand (a port scanner, a broken
// consumer in a loop): a few are said at once, the rest counted, one line
// a period while the storm lasts; after a quiet period the next is said at
// once again.
TEST(NoticeReportTest, AStormOfEventsOfOneKindCostsOneLineAPeriod)
{
    Rig rig;
    const std::string server = "TCP 127.0.0.1:10110";
    auto client = [&](int n, bool connects) {
        const std::string who = "client 127.0.0.1:" + std::to_string(40000 + n);
        rig.report.report({ Kind::Event, server, who + (connects ? " connected (1 of 16)" : " left (it hung up)"),
            "clients", connects ? "connected" : "left" });
    };
    auto line = [&](const std::string& text) { return "korvane: " + server + ": " + text; };

    for (int n = 0; n < 1000; ++n) {
        client(n, true);
        client(n, false);
    }
    // An event of no kind is never held back.
    rig.report.report({ Kind::Event, server, "something else", "" });
    const std::vector<std::string> atOnce { line("client 127.0.0.1:40000 connected (1 of 16)"),
        line("client 127.0.0.1:40000 left (it hung up)"), line("client 127.0.0.1:40001 connected (1 of 16)"),
        line("client 127.0.0.1:40001 left (it hung up)"), line("client 127.0.0.1:40002 connected (1 of 16)"),
        line("something else") };
    ASSERT_EQ(NoticeReport::kEventsAtOnce, 5);
    EXPECT_EQ(rig.sink.lines, atOnce);

    struct Period {
        const char* what;
        int pairs; // clients that come and go within it
        std::vector<std::string> said; // at its end
    };
    const Period periods[] = {
        { "the first period's count", 0,
            { line("in the last 5 s: 998 more clients left, 997 connected; the last: client 127.0.0.1:40999 left (it "
                   "hung up)") } },
        { "the storm goes on: its count alone", 3,
            { line("in the last 5 s: 3 more clients connected, 3 left; the last: client 127.0.0.1:40002 left (it hung "
                   "up)") } },
        { "the storm is over: nothing to say", 0, {} },
    };
    for (const Period& p : periods) {
        SCOPED_TRACE(p.what);
        const std::size_t before = rig.sink.lines.size();
        for (int n = 0; n < p.pairs; ++n) {
            client(n, true);
            client(n, false);
        }
        EXPECT_EQ(rig.sink.lines.size(), before) << "nothing said at once";
        rig.periodPasses();
        EXPECT_EQ(
            std::vector<std::string>(rig.sink.lines.begin() + static_cast<long>(before), rig.sink.lines.end()), p.said);
    }

    // After a quiet period the next one is said at once, and nothing of the
    // storm is kept.
    client(7, true);
    EXPECT_EQ(rig.sink.lines.back(), line("client 127.0.0.1:40007 connected (1 of 16)"));
    EXPECT_EQ(rig.report.trackedEventKinds(), 1u);
    rig.periodPasses();
    client(8, true);
    EXPECT_EQ(rig.sink.lines.back(), line("client 127.0.0.1:40008 connected (1 of 16)"));
    EXPECT_EQ(rig.timers.size(), 1u) << "the storm's timer is let go once it is over";
}

} // namespace
} // namespace korvane::platform
