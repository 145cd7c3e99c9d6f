#pragma once

#include <chrono>
#include <optional>

namespace korvane::platform {

// Time in which this process ran, measured by looking at a monotonic clock
// every so often. A monotonic clock keeps counting while the process is
// stopped (SIGSTOP, Ctrl-Z, a debugger); a timeout measured on it would
// blame a peer for time in which we did nothing. Between two looks no more
// than `longestGap` is counted: the caller looks at least that often while
// it runs, so a longer gap means the process was held, and only the time
// it could have run counts.
class RunningTime {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;

    explicit RunningTime(Duration longestGap)
        : longestGap_(longestGap)
    {
    }

    // Looks at the clock showing `now`; returns the running time so far.
    // The first look starts the count at zero; a clock going back counts
    // nothing.
    Duration observe(Clock::time_point now);
    // The running time as of the last look.
    Duration elapsed() const { return elapsed_; }

private:
    Duration longestGap_;
    Duration elapsed_ {};
    std::optional<Clock::time_point> last_;
};

} // namespace korvane::platform
