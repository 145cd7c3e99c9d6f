#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/shutdown_watchdog.h"

namespace korvane::platform {

// The watchdog on a thread of its own that takes no signals. Started by
// start() or, from inside a signal handler, by startFromSignal(): if the
// program is still shutting down `deadline` later, `lastResort` runs on that
// thread (removing what must not be left behind), one line goes to standard
// error and the process ends with status 1. At most one lives at a time.
class PosixShutdownWatchdog : public ShutdownWatchdog {
public:
    static constexpr std::chrono::milliseconds kDeadline { 1500 };

    explicit PosixShutdownWatchdog(std::function<void()> lastResort, std::chrono::milliseconds deadline = kDeadline);
    // Shutdown is done: the clock stops.
    ~PosixShutdownWatchdog() override;
    PosixShutdownWatchdog(const PosixShutdownWatchdog&) = delete;
    PosixShutdownWatchdog& operator=(const PosixShutdownWatchdog&) = delete;

    void start() override { startFromSignal(); }
    // Starts the clock of the watchdog that lives, if any. Async-signal-safe.
    static void startFromSignal();

private:
    void watch();

    std::function<void()> lastResort_;
    std::chrono::milliseconds deadline_;
    int done_[2] = { -1, -1 };
    std::thread thread_;
};

} // namespace korvane::platform
