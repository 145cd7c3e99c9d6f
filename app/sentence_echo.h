#pragma once

#include <functional>
#include <string>

#include "platform/notice.h"

namespace korvane::app {

// The echo of every sent sentence (--echo), as the runtime needs it.
class SentenceEcho {
public:
    virtual ~SentenceEcho() = default;
    // Hands one sentence (without its line end) to the echo.
    virtual void write(const std::string& sentence) = 0;
    // Hands a piece of a sentence that went out without its line end (a
    // scripted cut): echoed as it went, so that the next sentence runs on
    // from it as it did on the wire.
    virtual void writePiece(const std::string& bytes) = 0;
    // Gives the reader what waits, bounded in time, then `done` (possibly
    // before it returns).
    virtual void finish(std::function<void()> done) = 0;

    // The echo cannot go on (the reader has gone, the device is full): the
    // run must end with a failure. Raised from the event loop, with errno's
    // value.
    std::function<void(int error)> onFailed;
    // What the echo has to tell a person (a stalled reader costs it lines),
    // from the event loop.
    std::function<void(const platform::Notice&)> onNotice;
};

} // namespace korvane::app
