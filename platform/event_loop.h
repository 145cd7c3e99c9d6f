#pragma once

#include <functional>

namespace korvane::platform {

// The loop that runs every handler of the program. Lines and outputs hand
// their callbacks (closed, failed, notices) to it instead of calling them
// from inside the call that caused them, so an owner never sees its own call
// come back to it half-way, and may destroy the caller in its handler.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    // Runs `work` from the loop once the handler running now has returned;
    // never from inside post(). Works run in the order they were posted.
    virtual void post(std::function<void()> work) = 0;
    // Ends the loop; the program ends with `status`.
    virtual void exit(int status) = 0;
};

} // namespace korvane::platform
