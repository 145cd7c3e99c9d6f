#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/event_loop.h"

namespace korvane::platform {

// An event loop the test turns by hand: posted work waits until
// runPending(); exit() is recorded.
class FakeEventLoop : public EventLoop {
public:
    void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    void exit(int status) override
    {
        ++exits;
        exitStatus = status;
        if (onExit)
            onExit(status);
    }

    // Runs what was posted, and what that posts in turn, until nothing is
    // left; returns how many works ran. A loop that never empties (work that
    // always posts more) is a fault of the code under test.
    int runPending(int limit = 100000)
    {
        int ran = 0;
        while (!posted.empty()) {
            if (ran == limit)
                throw std::runtime_error("the event loop never ran dry");
            auto work = std::move(posted.front());
            posted.pop_front();
            work();
            ++ran;
        }
        return ran;
    }
    std::size_t pending() const { return posted.size(); }

    std::function<void(int status)> onExit;
    std::deque<std::function<void()>> posted;
    int exits = 0;
    std::optional<int> exitStatus;
};

} // namespace korvane::platform
