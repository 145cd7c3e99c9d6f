#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace korvane::app {

// Turns SIGINT and SIGTERM into a call on the event loop's thread, so that
// they end the program as Quit does instead of killing it mid-write.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void readSignal();

    std::function<void()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace korvane::app
