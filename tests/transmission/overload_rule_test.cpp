// When the line is said to be overloaded: steadily, not with every write.
// The rule alone in virtual time, then the transmission on a line read at
// 4800 baud with the clock following virtual time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/transmission/line_read_at_480.h"
#include "tests/transmission/transmission_rig.h"
#include "transmission/line_guard.h"

namespace korvane::testing {
namespace {

// What the line did at a moment: took a sentence, held back a whole cycle,
// could not take a played line, or nothing happened (a tick with nothing due).
enum class Event { Took, CycleHeld, LineWaits, Quiet };

struct Step {
    double at;
    Event event;
};

// `steps` repeated every `period` seconds until `until`.
std::vector<Step> every(double period, double until, const std::vector<Step>& steps)
{
    std::vector<Step> all;
    for (double start = 0; start < until; start += period)
        for (const auto& s : steps)
            all.push_back({ start + s.at, s.event });
    return all;
}

// The moments the label changed, and whether it shows at the end.
struct Shown {
    std::vector<double> changes;
    bool atEnd = false;
};

Shown run(const std::vector<Step>& steps)
{
    OverloadRule rule;
    Shown shown;
    bool before = false;
    for (const auto& s : steps) {
        switch (s.event) {
        case Event::Took:
            rule.took(s.at);
            break;
        case Event::CycleHeld:
            rule.behind(s.at, true);
            break;
        case Event::LineWaits:
            rule.behind(s.at, false);
            break;
        case Event::Quiet:
            rule.look(s.at);
            break;
        }
        if (rule.shown() != before)
            shown.changes.push_back(s.at);
        before = rule.shown();
    }
    shown.atEnd = before;
    return shown;
}

TEST(OverloadRule, ShownAfterAShortBacklogAndClearedOnlyAfterTheLineKeptUpAWhile)
{
    // A cycle every 0.5 s; each fourth one held back, as a 272-byte cycle on
    // a 4800-baud line at the default interval is.
    std::vector<Step> steadyOverload;
    for (int i = 0; i < 40; ++i)
        steadyOverload.push_back({ 0.5 * i, i % 4 == 3 ? Event::CycleHeld : Event::Took });
    // A played file 8 lines a second whose line takes every second line
    // only: its pacing slips and keeps slipping.
    std::vector<Step> playbackBehind;
    for (int i = 0; i < 40; ++i)
        playbackBehind.push_back({ 0.125 * i, i % 2 ? Event::LineWaits : Event::Took });
    // Every cycle goes but the one at 2 s.
    std::vector<Step> singleBurst = every(0.5, 10, { { 0, Event::Took } });
    singleBurst[4].event = Event::CycleHeld;

    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<double> changes;
        bool atEnd;
    };
    const std::vector<Case> cases {
        { "normal load: every cycle goes", every(0.5, 20, { { 0, Event::Took } }), {}, false },
        { "steady overload shows once and stays", steadyOverload, { 1.5 }, true },
        { "a single held-back cycle shows, then clears 3 s after the line kept up", singleBurst, { 2, 5.5 }, false },
        { "a played line waiting less than a second is never shown",
            { { 0, Event::Took }, { 0.5, Event::LineWaits }, { 0.55, Event::LineWaits }, { 0.9, Event::LineWaits },
                { 0.95, Event::Took }, { 1.5, Event::Took }, { 5, Event::Took }, { 5.2, Event::LineWaits },
                { 5.25, Event::Took } },
            {}, false },
        { "a played file behind shows after a second although lines still go", playbackBehind, { 1.125 }, true },
        { "a stalled reader at a long interval stays shown between ticks",
            every(10, 100, { { 0, Event::CycleHeld }, { 5, Event::Quiet } }), { 0 }, true },
        { "clearing waits for a sentence taken, not for time alone",
            { { 0, Event::CycleHeld }, { 2, Event::Quiet }, { 4, Event::Quiet }, { 10, Event::Quiet } }, { 0 }, true },
        { "cleared by a look once it kept up long enough",
            { { 0, Event::CycleHeld }, { 0.5, Event::Took }, { 3.4, Event::Quiet }, { 3.5, Event::Quiet } }, { 0, 3.5 },
            false },
        { "a cycle held back while clearing starts the wait anew",
            { { 0, Event::CycleHeld }, { 0.5, Event::Took }, { 3, Event::CycleHeld }, { 3.5, Event::Took },
                { 6, Event::Took }, { 6.5, Event::Took } },
            { 0, 6.5 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown shown = run(c.steps);
        EXPECT_EQ(shown.changes, c.changes);
        EXPECT_EQ(shown.atEnd, c.atEnd);
    }
}

TEST(OverloadRule, ANewTransmissionStartsClear)
{
    OverloadRule rule;
    rule.behind(0, true);
    ASSERT_TRUE(rule.shown());
    rule.reset();
    EXPECT_FALSE(rule.shown());
    rule.behind(1, false);
    EXPECT_FALSE(rule.shown()) << "the backlog before the reset is forgotten";
}

// A clock whose monotonic reading is the rig's virtual time.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(const LineReadAt480::Clock::time_point& at)
        : at_(at)
    {
    }
    ClockReading now() override { return { 2004, 10, 10, 12, 35, 19 }; }
    double monotonicSeconds() override { return LineReadAt480::Seconds(at_.time_since_epoch()).count(); }

private:
    const LineReadAt480::Clock::time_point& at_;
};

// The simulation for 20 s on a line read at 480 bytes a second: the
// window's label (and so the headless notice) changes how often?
TEST(OverloadRule, TheLabelOfALineReadAt4800BaudDoesNotFlap)
{
    struct Case {
        const char* interval;
        int changes;
        bool shown;
    };
    // At 500 ms a cycle needs more of the line than it has; at 1000 ms it
    // does not.
    const Case cases[] = { { "500", 1, true }, { "1000", 0, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("interval ") + c.interval);
        TransmissionRig rig;
        LineReadAt480::Clock::time_point now {};
        VirtualClock clock(now);
        LineReadAt480 line(rig.loop, now);
        Transmission tx(rig.state, { line, rig.timer, clock, rig.random, rig.files, rig.messages, rig.dialog, [](int) {
                                        return std::string("/dev/ttyS0");
                                    } });
        rig.state.text5.set(c.interval);
        tx.send();
        int changes = 0;
        bool before = rig.state.lineOverloaded.get();
        while (now < LineReadAt480::Clock::time_point {} + std::chrono::seconds(20)) {
            now += std::chrono::milliseconds(rig.timer.lastInterval);
            ASSERT_TRUE(rig.timer.fire());
            if (rig.state.lineOverloaded.get() != before)
                ++changes;
            before = rig.state.lineOverloaded.get();
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(rig.state.lineOverloaded.get(), c.shown);
        tx.quit();
    }
}

} // namespace
} // namespace korvane::testing
