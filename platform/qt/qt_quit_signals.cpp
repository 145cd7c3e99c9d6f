/*
 * Turns the first quit signal read from the pipe into a single onQuit call from the Qt loop; any
 * signal after it is ignored.
 */
#include "platform/qt/qt_quit_signals.h"

namespace korvane::platform {

QtQuitSignals::QtQuitSignals()
{
    // Without a read end no notifier is made, so no signal is ever reported.
    if (pipe_.readEnd() < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_.readEnd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readSignal(); });
}

QtQuitSignals::~QtQuitSignals()
{
    // Before the pipe closes.
    notifier_.reset();
}

void QtQuitSignals::readSignal()
{
    const int first = pipe_.takeFirstSignal();
    if (quitting_ || first == 0)
        return;
    quitting_ = true;
    if (onQuit)
        onQuit(first);
}

} // namespace korvane::platform
