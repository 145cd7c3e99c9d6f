#pragma once

#include "base/clock.h"

namespace korvane::platform {

// The system's wall clock, read in UTC whatever the local time zone is, and
// its boot-time clock, which neither steps nor stops during a suspend.
class SystemClock : public Clock {
public:
    ClockReading now() override;
    double monotonicSeconds() override;
};

} // namespace korvane::platform
