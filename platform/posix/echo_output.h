#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/draining_close.h"
#include "platform/event_loop.h"
#include "platform/output.h"
#include "platform/posix/descriptor_writer.h"
#include "platform/posted_calls.h"
#include "platform/timer.h"
#include "platform/write_readiness.h"

namespace korvane::platform {

// The echo of every sent sentence, one a line (LF, no CR), on a
// descriptor that never makes the event loop wait for whoever reads it (see
// openStandardStreamWithoutBlocking). What the reader has not taken yet waits here, whole lines
// only. A reader that stalls until kMaxQueued bytes wait costs it whole
// lines: said once when they start being dropped (state "dropping") and once
// when the echo keeps up again. The line and the other outputs never wait
// for it. A reader that has gone, or a device that refuses the echo, is a
// failure (onFailure, from the loop); the run must say so by its status.
class EchoOutput : public Output {
public:
    // Lines are taken while less than this waits, so one played line of any
    // length (up to 1 MiB) is always echoed whole when the reader keeps up.
    static constexpr std::size_t kMaxQueued = 64 * 1024;
    // A stalled reader does not hold up the end for longer than this.
    static constexpr std::chrono::milliseconds kCloseDeadline { 500 };

    // `fd` never waits (as `kind` says to write it) and stays the caller's;
    // `readiness` watches it. `look` and `deadline` are single-shot timers
    // for the close.
    EchoOutput(int fd, WriteReadiness& readiness, EventLoop& loop, Timer& look, Timer& deadline,
        DescriptorWriter::Kind kind = DescriptorWriter::Kind::Stream);
    ~EchoOutput() override;
    EchoOutput(const EchoOutput&) = delete;
    EchoOutput& operator=(const EchoOutput&) = delete;

    void send(std::string_view sentence) override;
    bool isOpen() const override { return open_; }
    // Gives the reader what waits, kCloseDeadline at most, then onClosed.
    void close() override;

    // The errno of the failure, once there was one.
    int error() const { return error_; }
    std::size_t droppedLines() const { return dropped_; }
    std::size_t waitingBytes() const { return writer_.queue().size(); }

private:
    void afterFlush(DescriptorWriter::Flush flushed);
    void fail(int error);
    void notice(Notice::Kind kind, const std::string& text);

    DescriptorWriter writer_;
    DrainingClose drain_;
    PostedCalls posted_;
    bool open_ = true;
    bool dropping_ = false;
    std::size_t dropped_ = 0;
    int error_ = 0;
};

} // namespace korvane::platform
