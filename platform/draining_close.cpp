#include "platform/draining_close.h"

#include <utility>

namespace korvane::platform {

DrainingClose::DrainingClose(Timer& look, Timer& deadline)
    : look_(look)
    , deadline_(deadline)
{
    // Nothing here touches `this` after end(): the owner may go away in its
    // finish, and this object with it.
    look_.onTick = [this] {
        if (!active_)
            return;
        if (drained_ && drained_()) {
            end(true);
            return;
        }
        look_.start(static_cast<int>(drainCheckEvery.count()));
    };
    deadline_.onTick = [this] {
        if (active_)
            end(false);
    };
}

DrainingClose::~DrainingClose()
{
    look_.onTick = nullptr;
    deadline_.onTick = nullptr;
    look_.stop();
    deadline_.stop();
}

void DrainingClose::begin(
    std::function<bool()> drained, std::function<void(bool)> finish, std::chrono::milliseconds deadline)
{
    drained_ = std::move(drained);
    finish_ = std::move(finish);
    active_ = true;
    // The first look comes from the loop as well: a device that holds
    // nothing finishes at once, but not inside the close that began it.
    look_.start(0);
    deadline_.start(static_cast<int>(deadline.count()));
}

void DrainingClose::check()
{
    if (active_ && drained_ && drained_())
        end(true);
}

void DrainingClose::giveUp()
{
    if (active_)
        end(false);
}

void DrainingClose::cancel()
{
    active_ = false;
    look_.stop();
    deadline_.stop();
    drained_ = nullptr;
    finish_ = nullptr;
}

void DrainingClose::end(bool drained)
{
    auto finish = std::move(finish_);
    cancel();
    // The owner may begin another close, or go away, in its finish.
    if (finish)
        finish(drained);
}

} // namespace korvane::platform
