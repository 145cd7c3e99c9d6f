#pragma once

#include <functional>
#include <memory>

#include "platform/event_loop.h"

class QObject;

namespace korvane::platform {

// Posts work to the Qt event loop of the thread that made this object. What
// is still due when this object goes is dropped with it. A QCoreApplication
// must exist.
class QtEventLoop : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    void post(std::function<void()> work) override;
    void exit(int status) override;

private:
    std::unique_ptr<QObject> anchor_;
};

} // namespace korvane::platform
