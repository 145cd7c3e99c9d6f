#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QTimer>

namespace korvane::platform {

void QtEventLoop::post(std::function<void()> task)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(task));
}

void QtEventLoop::exit(int status)
{
    QCoreApplication::exit(status);
}

} // namespace korvane::platform
