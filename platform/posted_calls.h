#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/event_loop.h"

namespace korvane::platform {

// Work an object posts to the event loop about itself: what is still due
// when the object goes is dropped, so the loop never
// calls into an object that is gone.
class PostedCalls {
public:
    explicit PostedCalls(EventLoop& loop)
        : loop_(loop)
    {
    }
    PostedCalls(const PostedCalls&) = delete;
    PostedCalls& operator=(const PostedCalls&) = delete;

    void post(std::function<void()> work)
    {
        loop_.post([token = std::weak_ptr<int>(token_), work = std::move(work)] {
            if (!token.expired())
                work();
        });
    }

    // raiseFromLoop() (event_loop.h), dropped as well when the object goes.
    template <typename... Args, typename... Given>
    void raise(const std::function<void(Args...)>& handler, Given... args)
    {
        post([&handler, args...] {
            if (auto call = handler)
                call(args...);
        });
    }

private:
    EventLoop& loop_;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

} // namespace korvane::platform
