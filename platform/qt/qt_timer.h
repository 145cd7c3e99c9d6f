#pragma once

#include <QSocketNotifier>
#include <memory>

#include "platform/timer.h"

namespace korvane::platform {

// The pacing timer: single shot, on a kernel timerfd watched by the event
// loop. The pacing of sentences on the line is what consumers see, and an
// event loop's own timers round their waits to whole milliseconds, which
// adds up to a tenth of the period at short intervals.
class QtTimer : public Timer {
public:
    QtTimer();
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override { return active_; }

private:
    void expired();

    int fd_ = -1;
    bool active_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace korvane::platform
