#pragma once

#include <functional>

namespace korvane::platform {

// The event loop a run lives in, as the wiring needs it.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Runs `task` from the loop, after the current handler has returned.
    virtual void post(std::function<void()> task) = 0;
    // Ends the loop; the program ends with `status`.
    virtual void exit(int status) = 0;
};

} // namespace korvane::platform
