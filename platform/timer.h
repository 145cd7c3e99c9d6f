#pragma once

#include <functional>

namespace korvane::platform {

// A single-shot pacing timer: one tick `intervalMs` after start().
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTick;
};

} // namespace korvane::platform
