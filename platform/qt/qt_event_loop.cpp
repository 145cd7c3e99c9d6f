#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace korvane::platform {

QtEventLoop::QtEventLoop()
    : anchor_(std::make_unique<QObject>())
{
}

// Deleting the anchor removes the calls still queued for it.
QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(anchor_.get(), std::move(work), Qt::QueuedConnection);
}

void QtEventLoop::exit(int status)
{
    QCoreApplication::exit(status);
}

} // namespace korvane::platform
