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

// Posting also runs while the process has no descriptor left (an output
// saying that it cannot accept clients). The undefined-behaviour sanitizer's
// vptr check then cannot open the pipe it looks at vtables through and
// reports this live loop as an invalid object; it is left out here.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
void QtEventLoop::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(anchor_.get(), std::move(work), Qt::QueuedConnection);
}

void QtEventLoop::exit(int status)
{
    QCoreApplication::exit(status);
}

} // namespace korvane::platform
