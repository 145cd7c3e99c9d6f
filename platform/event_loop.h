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

// Raises `handler` from the loop, as it stands when the loop gets there (one
// cleared or replaced meanwhile is the one that counts), with `args`. Calls a
// copy, so the handler may destroy its owner. `handler` is the owner's
// member: the owner must drop what it posted when it goes (PostedCalls, or a
// loop of its own such as QtEventLoop).
template <typename... Args, typename... Given>
void raiseFromLoop(EventLoop& loop, const std::function<void(Args...)>& handler, Given... args)
{
    loop.post([&handler, args...] {
        if (auto call = handler)
            call(args...);
    });
}

} // namespace korvane::platform
