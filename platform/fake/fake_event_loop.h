#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "platform/event_loop.h"

namespace korvane::platform {

// Posted tasks wait until the test runs them; exit() is recorded.
class FakeEventLoop : public EventLoop {
public:
    void post(std::function<void()> task) override { posted.push_back(std::move(task)); }
    void exit(int status) override
    {
        ++exits;
        exitStatus = status;
        if (onExit)
            onExit(status);
    }

    // Runs what was posted, and what that posts, until nothing is left.
    int runPosted()
    {
        int ran = 0;
        while (!posted.empty()) {
            auto task = std::move(posted.front());
            posted.pop_front();
            task();
            ++ran;
        }
        return ran;
    }

    std::function<void(int status)> onExit;
    std::deque<std::function<void()>> posted;
    int exits = 0;
    std::optional<int> exitStatus;
};

} // namespace korvane::platform
