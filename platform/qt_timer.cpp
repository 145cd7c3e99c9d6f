#include "platform/qt_timer.h"

#include <algorithm>

namespace korvane::platform {

QtTimer::QtTimer()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        // The handler may destroy this timer: call a copy.
        auto handler = onTick;
        if (handler)
            handler();
    });
}

// QTimer refuses negative intervals; the soonest tick is the nearest meaning.
void QtTimer::start(int intervalMs)
{
    timer_.start(std::max(intervalMs, 0));
}

} // namespace korvane::platform
