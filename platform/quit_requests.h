#pragma once

#include <functional>

namespace korvane::platform {

// Requests from outside to end the program as Quit does (the quit signals).
// onQuit is raised on the event loop's thread, from the event loop, and only
// for the first request: every later one is ignored until the program ends.
class QuitRequests {
public:
    virtual ~QuitRequests() = default;

    std::function<void(int signal)> onQuit;
};

} // namespace korvane::platform
