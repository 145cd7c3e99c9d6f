#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/write_queue.h"
#include "platform/write_readiness.h"

namespace korvane::platform {

// The one way bytes go to a descriptor without blocking: whole writes wait
// in a bounded WriteQueue, what the descriptor takes now is written at once,
// and the rest goes when `readiness` says there is room. A write is taken
// whole or refused whole, so what is dropped is never part of a sentence.
// The descriptor must be non-blocking (or a regular file, which never waits).
class DescriptorWriter {
public:
    enum class Kind {
        Stream, // a pipe, terminal or file: write()
        Socket, // send() without SIGPIPE: a peer that has gone is an error
    };
    // What one flush came to: bytes the descriptor took, and the errno of a
    // write that failed (0: none; what waits stays queued).
    struct Flush {
        std::size_t took = 0;
        int error = 0;
    };

    DescriptorWriter(int fd, WriteReadiness& readiness, std::size_t capacity, Kind kind = Kind::Stream);
    ~DescriptorWriter();
    DescriptorWriter(const DescriptorWriter&) = delete;
    DescriptorWriter& operator=(const DescriptorWriter&) = delete;

    // Queues all of `bytes` (false: the queue is full; nothing is queued and
    // the refusal is counted), then writes what the descriptor takes now.
    // With `now` false, the write waits for the next flush(): several writes
    // of one turn of the event loop then cost one system call.
    bool offer(std::string_view bytes, Flush& flushed, bool now = true);
    // Writes what the descriptor takes now, and watches for room while
    // anything waits (and nothing failed).
    Flush flush();
    // Stops watching (a descriptor that failed, or is being given up).
    void stop();

    WriteQueue& queue() { return queue_; }
    const WriteQueue& queue() const { return queue_; }
    int fd() const { return fd_; }

    // After each flush the readiness started (so from the event loop).
    std::function<void(Flush)> onFlushed;

private:
    int fd_;
    WriteReadiness& readiness_;
    Kind kind_;
    WriteQueue queue_;
};

} // namespace korvane::platform
