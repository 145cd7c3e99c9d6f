#pragma once

#include <memory>

#include <QSocketNotifier>

#include "platform/posix/quit_signal_pipe.h"
#include "platform/quit_requests.h"

namespace korvane::platform {

// The quit signals as quit requests on the Qt event loop (see
// QuitSignalPipe): the first one raises onQuit from the loop, so that it
// ends the program as Quit does: the port drained and closed, the link
// removed, the settings saved. Make it before anything is opened, so that a
// signal during the start is not lost: it waits for the loop.
class QtQuitSignals : public QuitRequests {
public:
    QtQuitSignals();
    ~QtQuitSignals() override;
    QtQuitSignals(const QtQuitSignals&) = delete;
    QtQuitSignals& operator=(const QtQuitSignals&) = delete;

private:
    void readSignal();

    QuitSignalPipe pipe_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool quitting_ = false;
};

} // namespace korvane::platform
