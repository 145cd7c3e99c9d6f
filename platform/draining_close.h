#pragma once

#include <chrono>
#include <functional>

#include "platform/timer.h"
#include "platform/write_queue.h"

namespace korvane::platform {

// The close of a line or output that first lets its device take what is
// pending: it looks whether the device has drained right after the close
// began, every drainCheckEvery after that, and whenever the device says it
// took something (check()); it finishes when the device has drained or at
// closeDeadline (write_queue.h), whichever comes first.
//
// `finish` is called once a close, always from the event loop (a timer's
// tick, or a check() made from the device's own signal), never from inside
// begin(), so the owner's onClosed never runs inside its own close().
class DrainingClose {
public:
    // `look` and `deadline` are single-shot timers of the owner's, used only
    // here.
    DrainingClose(Timer& look, Timer& deadline);
    ~DrainingClose();
    DrainingClose(const DrainingClose&) = delete;
    DrainingClose& operator=(const DrainingClose&) = delete;

    // `drained` says whether the device holds nothing more; `finish` gets
    // whether it did drain (false: the deadline came first, and what is
    // still pending must be given up).
    void begin(std::function<bool()> drained, std::function<void(bool drained)> finish,
        std::chrono::milliseconds deadline = closeDeadline);
    // The device took something: look now. Only from the event loop.
    void check();
    // Ends the wait now, as if the deadline had come. Only from the event loop.
    void giveUp();
    // The close is called off (an open() during the wait): no finish.
    void cancel();
    bool active() const { return active_; }

private:
    void end(bool drained);

    Timer& look_;
    Timer& deadline_;
    std::function<bool()> drained_;
    std::function<void(bool)> finish_;
    bool active_ = false;
};

} // namespace korvane::platform
