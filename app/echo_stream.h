#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/sentence_echo.h"
#include "platform/notice.h"
#include "platform/posix/echo_output.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_write_readiness.h"

namespace korvane::app {

// The echo of every sent sentence on standard output. Where standard output
// can be opened anew without blocking (a pipe, a terminal), the echo is
// platform::EchoOutput, which never makes the event loop wait and says in a
// notice when it drops lines for a stalled reader. Where it cannot (a
// socket, a regular file), lines are written as they come, as a regular file
// takes them at once.
class EchoStream : public SentenceEcho {
public:
    EchoStream();
    ~EchoStream() override;
    EchoStream(const EchoStream&) = delete;
    EchoStream& operator=(const EchoStream&) = delete;

    // Hands one sentence (without its line end) to standard output. A
    // reader that has gone or a device that refuses the echo (EPIPE,
    // ENOSPC...) is onFailed; a stalled reader costing lines is a notice.
    void write(const std::string& sentence) override;
    // Gives the reader what waits (half a second at most, so that a stalled
    // reader does not hold up the end), then `done`, from the event loop.
    void finish(std::function<void()> done) override;

private:
    void fail(int error);

    int fd_ = -1;
    bool failed_ = false;
    platform::QtEventLoop loop_;
    platform::QtTimer look_;
    platform::QtTimer deadline_;
    std::unique_ptr<platform::QtWriteReadiness> readiness_;
    std::unique_ptr<platform::EchoOutput> output_;
};

} // namespace korvane::app
