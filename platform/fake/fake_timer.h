#pragma once

#include "platform/timer.h"

namespace korvane::platform {

// A timer the test fires by hand. Keeps the last interval it was started with.
class FakeTimer : public Timer {
public:
    void start(int intervalMs) override
    {
        active_ = true;
        lastInterval = intervalMs;
        ++starts;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    // Delivers the tick if the timer is running; false when it was not.
    bool fire()
    {
        if (!active_)
            return false;
        active_ = false;
        // A copy, as the real timer does: the handler may destroy this timer.
        if (auto tick = onTick)
            tick();
        return true;
    }

    int lastInterval = -1;
    int starts = 0;

private:
    bool active_ = false;
};

} // namespace korvane::platform
