#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/event_loop.h"

namespace korvane::platform {

// An event loop the test turns by hand: posted work waits until runPending().
class FakeEventLoop : public EventLoop {
public:
    void post(std::function<void()> work) override { queue_.push_back(std::move(work)); }

    // Runs what was posted, and what that posts in turn, until nothing is
    // left; returns how many works ran. A loop that never empties (work that
    // always posts more) is a fault of the code under test.
    int runPending(int limit = 100000)
    {
        int ran = 0;
        while (!queue_.empty()) {
            if (ran == limit)
                throw std::runtime_error("the event loop never ran dry");
            auto work = std::move(queue_.front());
            queue_.pop_front();
            work();
            ++ran;
        }
        return ran;
    }
    std::size_t pending() const { return queue_.size(); }

private:
    std::deque<std::function<void()>> queue_;
};

} // namespace korvane::platform
