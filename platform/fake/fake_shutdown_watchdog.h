#pragma once

#include "platform/shutdown_watchdog.h"

namespace korvane::platform {

// Counts how often the clock was started.
class FakeShutdownWatchdog : public ShutdownWatchdog {
public:
    void start() override { ++starts; }

    int starts = 0;
};

} // namespace korvane::platform
