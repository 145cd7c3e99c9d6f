#pragma once

#include <cmath>
#include <cstdint>

#include "base/clock.h"
#include "scenario/scenario_time.h"

namespace korvane::scenario {

// The receiver's clock in a scenario: the start instant plus the scenario's
// own time (cycles times the interval, never the wall clock), plus the steps
// the receiver's clock took. Its monotonic reading stands still: the
// scenario moves the receiver itself (along the route or by dead reckoning),
// so the receiver's own motion is given no time to move it again.
class ScenarioClock : public Clock {
public:
    explicit ScenarioClock(std::int64_t startUtc)
        : start_(startUtc)
    {
    }
    void setElapsed(double seconds) { elapsed_ = seconds; }
    void step(double seconds) { steps_ += seconds; }

    ClockReading now() override { return readingAt(start_ + static_cast<std::int64_t>(std::floor(elapsed_ + steps_))); }
    double monotonicSeconds() override { return 0; }

private:
    std::int64_t start_;
    double elapsed_ = 0;
    double steps_ = 0;
};

} // namespace korvane::scenario
