#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace korvane::app {

// The last resort behind the quit signals. Shutdown normally takes well under
// a second; should something the event loop waits in not let go, a quit
// signal would otherwise be lost. So the first quit signal starts a clock on
// a thread of its own: if the program is still shutting down kDeadline later,
// `lastResort` runs there (removing what must not be left behind) and the
// process ends with status 1.
class ShutdownDeadline {
public:
    static constexpr std::chrono::milliseconds kDeadline { 1500 };

    explicit ShutdownDeadline(std::function<void()> lastResort);
    // Shutdown is done: the clock stops.
    ~ShutdownDeadline();
    ShutdownDeadline(const ShutdownDeadline&) = delete;
    ShutdownDeadline& operator=(const ShutdownDeadline&) = delete;

    // Starts the clock. Async-signal-safe; does nothing without a deadline.
    static void start();

private:
    void watch();

    std::function<void()> lastResort_;
    int done_[2] = { -1, -1 };
    std::thread thread_;
};

} // namespace korvane::app
