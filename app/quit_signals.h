#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace korvane::app {

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT, SIGUSR1) into one call on the event loop's thread, so that they
// end the program as Quit does: the port drained and closed, the link
// removed, the settings saved. Only the first counts; every later one is
// ignored until the program has ended, also after this object is gone.
//
// The handlers are installed without SA_RESTART, so a call that waits is
// interrupted rather than resumed and the event loop gets to the signal.
// SIGPIPE is ignored: a reader that goes away shows as a write error. The
// first quit signal also starts the ShutdownDeadline, if there is one.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void readSignal();

    std::function<void(int)> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
    bool quitting_ = false;
};

} // namespace korvane::app
