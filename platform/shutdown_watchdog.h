#pragma once

namespace korvane::platform {

// The last resort behind the quit requests. Shutdown normally takes well
// under a second; should something the event loop waits in not let go, a
// quit request would otherwise be lost. Once started, the watchdog ends the
// process by itself (status 1) if it is still alive after its deadline,
// after removing what must not be left behind. Destroying it means shutdown
// is done.
class ShutdownWatchdog {
public:
    virtual ~ShutdownWatchdog() = default;
    // Starts the clock; later calls change nothing.
    virtual void start() = 0;
};

} // namespace korvane::platform
