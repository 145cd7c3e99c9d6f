/*
 * Wraps a QSocketNotifier on the descriptor, disabled until watch(true), and raises onWritable
 * from the Qt event loop each time it reports the descriptor writable.
 */
#include "platform/qt/qt_write_readiness.h"

#include <QSocketNotifier>

namespace korvane::platform {

QtWriteReadiness::QtWriteReadiness(int fd)
    : notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write))
{
    // Starts disabled, since a descriptor that can take bytes would otherwise activate the
    // notifier on every turn of the loop.
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        if (onWritable)
            onWritable();
    });
}

QtWriteReadiness::~QtWriteReadiness() = default;

void QtWriteReadiness::watch(bool on)
{
    notifier_->setEnabled(on);
}

bool QtWriteReadiness::watching() const
{
    return notifier_->isEnabled();
}

} // namespace korvane::platform
