#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace korvane::platform {

// Waits for several closes at once: each member() is a callback for one
// close, and `closed` is called once every member has been called and the
// group was sealed (so that none finishes while the members are still being
// handed out). A member called twice counts once.
class CloseGroup {
public:
    explicit CloseGroup(std::function<void()> closed)
        : closed_(std::move(closed))
    {
    }
    CloseGroup(const CloseGroup&) = delete;
    CloseGroup& operator=(const CloseGroup&) = delete;

    // A callback for one more close to wait for. The group must outlive it
    // or see it called.
    std::function<void()> member()
    {
        ++waiting_;
        return [this, called = std::make_shared<bool>(false)] {
            if (*called)
                return;
            *called = true;
            --waiting_;
            finishIfDone();
        };
    }
    // No more members: `closed` follows once every member has been called,
    // at once when they all have been.
    void seal()
    {
        sealed_ = true;
        finishIfDone();
    }

private:
    void finishIfDone()
    {
        if (!sealed_ || waiting_ > 0 || finished_)
            return;
        finished_ = true;
        if (closed_)
            closed_();
    }

    std::function<void()> closed_;
    std::size_t waiting_ = 0;
    bool sealed_ = false;
    bool finished_ = false;
};

} // namespace korvane::platform
