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

// The echo of every sent sentence on standard output, as
// platform::EchoOutput on a descriptor of its own that never makes the
// event loop wait, whatever standard output is (a terminal, a pipe, a
// socket, a regular file): a stalled reader costs whole lines, said in a
// notice, never the line's pacing.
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
    void writePiece(const std::string& bytes) override;
    // Gives the reader what waits (half a second at most, so that a stalled
    // reader does not hold up the end), then `done`, from the event loop.
    void finish(std::function<void()> done) override;

private:
    void echo(const std::string& bytes);

    int fd_ = -1;
    int openError_ = 0; // why standard output could not be had
    bool failureSaid_ = false;
    platform::QtEventLoop loop_;
    platform::QtTimer look_;
    platform::QtTimer deadline_;
    std::unique_ptr<platform::QtWriteReadiness> readiness_;
    std::unique_ptr<platform::EchoOutput> output_;
};

} // namespace korvane::app
