/*
 * Checks that QtTimer, driven by the Qt event loop, fires onTick once per start, stays silent
 * after stop, fires soon for a negative interval, and can be restarted from inside its own tick
 * handler.
 */
#include "platform/qt/qt_timer.h"

#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using testing::waitFor;

TEST(QtTimerTest, TicksOnceAfterStart)
{
    QtTimer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    EXPECT_FALSE(timer.isActive());

    timer.start(20);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
    EXPECT_FALSE(timer.isActive());
    // Waiting 100 ms, five times the interval, shows that no second tick follows.
    QTest::qWait(100);
    EXPECT_EQ(ticks, 1);
}

TEST(QtTimerTest, StoppedTimerDoesNotTick)
{
    QtTimer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.start(30);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    // Waiting four times the 30 ms interval leaves room for a tick that survived stop to arrive.
    QTest::qWait(120);
    EXPECT_EQ(ticks, 0);
}

TEST(QtTimerTest, ANegativeIntervalTicksAsSoonAsPossible)
{
    QtTimer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.start(-5);
    EXPECT_TRUE(waitFor([&] { return ticks == 1; }));
}

TEST(QtTimerTest, TheTickHandlerMayStartTheNextWait)
{
    QtTimer timer;
    int ticks = 0;
    timer.onTick = [&] {
        // Each tick restarts the timer until the third, so exactly three ticks come and the timer
        // ends inactive.
        if (++ticks < 3)
            timer.start(5);
    };
    timer.start(5);
    EXPECT_TRUE(waitFor([&] { return ticks == 3; }));
    EXPECT_FALSE(timer.isActive());
}

} // namespace
} // namespace korvane::platform
