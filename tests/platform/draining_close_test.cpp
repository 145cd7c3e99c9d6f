// The draining close, in virtual time: the test fires the two timers.
#include "platform/draining_close.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fake/fake_timer.h"
#include "platform/write_queue.h"

namespace korvane::platform {
namespace {

// Gives a DrainingClose its look and deadline timers, a drained test that holds once held reaches
// zero, and a finish that records each drained flag, so a test steers the drain by setting held
// and firing timers.
struct DrainRig {
    FakeTimer look;
    FakeTimer deadline;
    DrainingClose close { look, deadline };
    int held = 0; // bytes the device still holds
    std::vector<bool> finishes; // what each finish said

    void begin()
    {
        close.begin([this] { return held == 0; }, [this](bool drained) { finishes.push_back(drained); });
    }
};

TEST(DrainingClose, FinishesFromTheLoopWhenDrainedOrAtTheDeadlineButNeverInsideBegin)
{
    struct Case {
        const char* name;
        int held;
        int looksBeforeDrained; // -1: never drains
        bool fireDeadline;
        std::vector<bool> expected;
    };
    // Each case ends with exactly one finish: true when a look sees held at zero, false only when
    // the deadline fires first.
    const Case cases[] = {
        { "nothing held: the first look finishes", 0, 0, false, { true } },
        { "drains after three looks", 50, 3, false, { true } },
        { "never drains: the deadline gives up", 50, -1, true, { false } },
        { "drained before the deadline: the deadline changes nothing", 50, 1, true, { true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrainRig rig;
        rig.held = c.held;
        rig.begin();
        EXPECT_TRUE(rig.finishes.empty()) << "never inside begin()";
        EXPECT_TRUE(rig.close.active());
        // lastInterval is the interval each timer was last started with: zero for the first look,
        // closeDeadline for the deadline.
        EXPECT_EQ(rig.look.lastInterval, 0) << "the first look comes at once, from the loop";
        EXPECT_EQ(rig.deadline.lastInterval, closeDeadline.count());
        // Fires at most ten looks and stops at the first finish; a case that never drains fires
        // five, so its wait is still open when the deadline fires.
        for (int i = 0; i < 10 && rig.finishes.empty() && (c.looksBeforeDrained >= 0 || i < 5); ++i) {
            // At look number looksBeforeDrained the device empties, so that same fire finishes; in
            // "drains after three looks" the fourth fire, at i = 3, finishes.
            if (i == c.looksBeforeDrained)
                rig.held = 0;
            ASSERT_TRUE(rig.look.fire()) << "looked again while waiting";
            if (rig.finishes.empty()) {
                EXPECT_TRUE(rig.look.isActive());
                // While still waiting, each look rearms itself at drainCheckEvery.
                EXPECT_EQ(rig.look.lastInterval, drainCheckEvery.count());
            }
        }
        if (c.fireDeadline)
            rig.deadline.fire();
        EXPECT_EQ(rig.finishes, c.expected);
        EXPECT_FALSE(rig.close.active());
        EXPECT_FALSE(rig.look.isActive());
        EXPECT_FALSE(rig.deadline.isActive());
    }
}

TEST(DrainingClose, TheDeviceSayingItTookBytesEndsTheWaitAtOnce)
{
    DrainRig rig;
    rig.held = 10;
    rig.begin();
    // check() looks at once, outside the timer; with bytes still held it finishes nothing.
    rig.close.check();
    EXPECT_TRUE(rig.finishes.empty());
    rig.held = 0;
    rig.close.check();
    EXPECT_EQ(rig.finishes, std::vector<bool> { true });
    // A check after the finish does nothing, and the look timer is no longer armed.
    rig.close.check();
    EXPECT_FALSE(rig.look.fire());
    EXPECT_EQ(rig.finishes.size(), 1u);
}

TEST(DrainingClose, CancelledNothingFinishesAndGivenUpItFinishesUndrained)
{
    DrainRig rig;
    rig.held = 10;
    rig.begin();
    // Cancelling stops both timers and leaves no finish, and giveUp() after a cancel finishes
    // nothing either.
    rig.close.cancel();
    EXPECT_FALSE(rig.look.fire());
    EXPECT_FALSE(rig.deadline.fire());
    rig.close.giveUp();
    EXPECT_TRUE(rig.finishes.empty());

    rig.begin();
    // While the close is active, giveUp() finishes at once with drained false.
    rig.close.giveUp();
    EXPECT_EQ(rig.finishes, std::vector<bool> { false });
}

TEST(DrainingClose, AFinishMayBeginTheNextClose)
{
    DrainRig rig;
    int begun = 0;
    std::function<void()> begin = [&] {
        ++begun;
        // Each finish begins the next close from inside the previous close's finish, three times
        // in all, and each look finds it drained.
        rig.close.begin([] { return true; },
            [&](bool) {
                if (begun < 3)
                    begin();
            });
    };
    begin();
    for (int i = 0; i < 5; ++i)
        rig.look.fire();
    EXPECT_EQ(begun, 3);
    EXPECT_FALSE(rig.close.active());
}

// An owner that goes away in its finish, with its timers and the close:
// nothing may touch them after, whichever timer ended the close. (Under the
// sanitizers a touch after the end is a use after free.)
TEST(DrainingClose, AFinishMayDestroyTheOwner)
{
    struct Owner {
        FakeTimer look;
        FakeTimer deadline;
        DrainingClose close { look, deadline };
    };
    // The owner is destroyed from inside a different timer's fire on each path.
    for (const bool byDeadline : { false, true }) {
        SCOPED_TRACE(byDeadline ? "the deadline ends it" : "a look finds it drained");
        auto owner = std::make_unique<Owner>();
        bool finished = false;
        owner->close.begin([byDeadline] { return !byDeadline; },
            [&](bool) {
                finished = true;
                owner.reset();
            });
        Owner* raw = owner.get();
        if (byDeadline) {
            // The look finds it undrained and rearms, then the deadline ends the close.
            ASSERT_TRUE(raw->look.fire());
            ASSERT_TRUE(raw->deadline.fire());
        } else {
            ASSERT_TRUE(raw->look.fire());
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(owner, nullptr);
    }
}

} // namespace
} // namespace korvane::platform
