#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/message_sink.h"
#include "platform/posix/descriptor_writer.h"
#include "platform/write_readiness.h"

namespace korvane::platform {

// Standard error as the person at the terminal reads it ("korvane: " and the
// text, one whole line at a time), written so that the event loop, and with
// it the line's pacing, never waits for whoever reads it: a terminal held by
// Ctrl-S, a pipe nobody reads, a stuck journal socket.
//
// What the reader has not taken yet waits here, whole lines only, up to
// kMaxQueued bytes; a line said while that much waits is dropped and
// counted. Once everything waiting has gone out, the count is said in one
// line ("N lines dropped: standard error was not read"); if the reader never
// catches up, it is tried once more at the end. A reader that has gone
// (EPIPE) or a device that refuses (ENOSPC) leaves nowhere to say anything:
// later lines are dropped without a word.
class DescriptorMessageSink : public MessageSink {
public:
    static constexpr std::size_t kMaxQueued = 16 * 1024;
    // How long the end waits for a stalled reader to take what still waits.
    static constexpr std::chrono::milliseconds kEndDeadline { 500 };

    // `fd` stays the caller's and must outlive this; `readiness` watches it.
    // A Stream descriptor must be non-blocking (or a regular file).
    // With `terminal`, a status line is kept below the messages (see
    // MessageSink::status).
    DescriptorMessageSink(int fd, DescriptorWriter::Kind kind, WriteReadiness& readiness, bool terminal = false);
    // Gives the reader what waits and the count of what was dropped,
    // kEndDeadline at most (after the event loop has ended).
    ~DescriptorMessageSink() override;
    DescriptorMessageSink(const DescriptorMessageSink&) = delete;
    DescriptorMessageSink& operator=(const DescriptorMessageSink&) = delete;

    void say(const std::string& text) override;
    // Only ever the latest matters: a status the reader cannot take at once
    // is not kept, the next one is tried instead.
    void status(const std::string& text) override;

    // Lines dropped and not yet said to have been.
    std::size_t droppedLines() const { return dropped_; }
    std::size_t waitingBytes() const { return writer_.queue().size(); }
    // The errno of the write that failed (0: none).
    int error() const { return error_; }

private:
    void afterFlush(DescriptorWriter::Flush flushed);
    void sayDropped();

    DescriptorWriter writer_;
    bool terminal_;
    std::string status_; // shown now
    std::size_t dropped_ = 0;
    int error_ = 0;
};

} // namespace korvane::platform
