#pragma once

#include "platform/quit_requests.h"

namespace korvane::platform {

// Quit requests the test makes; like the real ones, only the first is passed on.
class FakeQuitRequests : public QuitRequests {
public:
    // As the event loop would deliver a quit signal. False when ignored.
    bool request(int signal = 15)
    {
        ++requests;
        if (passedOn || !onQuit)
            return false;
        passedOn = true;
        onQuit(signal);
        return true;
    }

    int requests = 0;
    bool passedOn = false;
};

} // namespace korvane::platform
