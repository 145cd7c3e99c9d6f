#include "platform/posix/posix_shutdown_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

// Runs in a child process: the watchdog ends it.
void startAndHang(std::chrono::milliseconds deadline, bool fromSignal)
{
    PosixShutdownWatchdog watchdog(
        [] {
            static const char said[] = "last resort ran\n";
            [[maybe_unused]] auto n = ::write(STDERR_FILENO, said, sizeof said - 1);
        },
        deadline);
    if (fromSignal)
        PosixShutdownWatchdog::startFromSignal();
    else
        watchdog.start();
    // A shutdown that never finishes.
    for (;;)
        ::pause();
}

TEST(PosixShutdownWatchdogDeathTest, OnceStartedItRunsTheLastResortAndEndsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool fromSignal : { false, true }) {
        EXPECT_EXIT(startAndHang(5ms, fromSignal), ::testing::ExitedWithCode(1),
            "last resort ran\nkorvane: shutdown: did not finish in time; ending anyway")
            << (fromSignal ? "started from a signal handler" : "started");
    }
}

TEST(PosixShutdownWatchdogTest, AShutdownThatFinishesStopsTheClock)
{
    int ran = 0;
    {
        // Long enough that the end of this scope comes first.
        PosixShutdownWatchdog watchdog([&] { ++ran; }, 60s);
        watchdog.start();
    }
    {
        PosixShutdownWatchdog watchdog([&] { ++ran; }, 60s);
    }
    EXPECT_EQ(ran, 0);
    // With none alive, starting is harmless.
    PosixShutdownWatchdog::startFromSignal();
}

} // namespace
} // namespace korvane::platform
