#pragma once

#include "base/clock.h"

namespace korvane::platform {

// A clock that shows what the test sets. With `secondsPerReading` > 0 each
// reading advances it by that many seconds first (within the same day).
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

    void set(const ClockReading& r) { reading_ = r; }
    const ClockReading& current() const { return reading_; }

    void advanceSeconds(int seconds)
    {
        int total = reading_.hour * 3600 + reading_.minute * 60 + reading_.second + seconds;
        total = ((total % 86400) + 86400) % 86400;
        reading_.hour = total / 3600;
        reading_.minute = total / 60 % 60;
        reading_.second = total % 60;
    }

    int secondsPerReading = 0;

private:
    ClockReading reading_;
};

} // namespace korvane::platform
