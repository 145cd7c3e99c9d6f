#pragma once

#include "base/civil_date.h"
#include "base/clock.h"

namespace korvane::platform {

// A clock that shows what the test sets, in virtual time. With
// `secondsPerReading` > 0 each reading of the time of day lets that many
// seconds pass first (within the same day).
//
// Time passing (advanceSeconds, set to a later reading) moves both the time
// of day and the monotonic reading; a step of the wall clock (stepWallClock,
// set to an earlier reading) moves the time of day alone.
class FakeClock : public Clock {
public:
    explicit FakeClock(ClockReading start = { 2004, 10, 10, 12, 35, 19 })
        : reading_(start)
    {
    }

    ClockReading now() override
    {
        advanceSeconds(secondsPerReading);
        return reading_;
    }
    double monotonicSeconds() override { return monotonic_; }

    // Time passes until the clock shows `r`; an `r` before the reading shown
    // is a step back of the wall clock, and no time passes.
    void set(const ClockReading& r)
    {
        const long long passed = secondsSinceEpoch(r) - secondsSinceEpoch(reading_);
        if (passed > 0)
            monotonic_ += static_cast<double>(passed);
        reading_ = r;
    }
    const ClockReading& current() const { return reading_; }

    // `seconds` pass (not below 0).
    void advanceSeconds(int seconds)
    {
        if (seconds > 0)
            monotonic_ += seconds;
        stepWallClock(seconds);
    }

    // The time of day jumps by `seconds` (either way, within the day); no
    // time passes.
    void stepWallClock(int seconds)
    {
        int total = reading_.hour * 3600 + reading_.minute * 60 + reading_.second + seconds;
        total = ((total % 86400) + 86400) % 86400;
        reading_.hour = total / 3600;
        reading_.minute = total / 60 % 60;
        reading_.second = total % 60;
    }

    int secondsPerReading = 0;

private:
    // For the seconds between readings.
    static long long secondsSinceEpoch(const ClockReading& r)
    {
        return daysFromCivil(r.year, r.month, r.day) * 86400 + r.hour * 3600 + r.minute * 60 + r.second;
    }

    ClockReading reading_;
    double monotonic_ = 0;
};

} // namespace korvane::platform
