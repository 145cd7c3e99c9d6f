#pragma once

#include "platform/event_loop.h"

namespace korvane::platform {

// The application's event loop. A QCoreApplication must exist.
class QtEventLoop : public EventLoop {
public:
    void post(std::function<void()> task) override;
    void exit(int status) override;
};

} // namespace korvane::platform
