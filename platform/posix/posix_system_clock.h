#pragma once

#include "base/clock.h"

namespace korvane::platform {

// The system's wall clock, read in UTC whatever the local time zone is.
class SystemClock : public Clock {
public:
    ClockReading now() override;
};

} // namespace korvane::platform
