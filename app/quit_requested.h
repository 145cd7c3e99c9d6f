#pragma once

#include "platform/posix/quit_signal_pipe.h"

namespace korvane::app {

// Whether a quit signal has arrived. Set by the signal handler itself, so a
// call that waits and is interrupted can see that it should stop waiting
// even before the event loop has heard of it.
inline bool quitRequested()
{
    return platform::quitSignalSeen();
}

} // namespace korvane::app
