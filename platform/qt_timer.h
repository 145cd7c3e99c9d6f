#pragma once

#include <QTimer>

#include "platform/timer.h"

namespace korvane::platform {

// The pacing timer: single shot and precise, since the pacing of sentences on
// the line is what consumers see.
class QtTimer : public Timer {
public:
    QtTimer();

    void start(int intervalMs) override;
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace korvane::platform
