#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace korvane::platform {

// The bytes a port has accepted but its device has not taken yet, kept as
// whole writes (one write is one sentence or one file line).
//
// The queue is bounded: once it holds `capacity` bytes or more, a write is
// refused whole and counted. The device takes bytes from the front, possibly
// part of a write at a time; what may be dropped is only ever a whole write
// the device has not begun, so a consumer never gets part of a sentence.
class WriteQueue {
public:
    explicit WriteQueue(std::size_t capacity)
        : capacity_(capacity)
    {
    }

    // Takes all of `bytes` (true) or none of them (false, counted).
    bool offer(std::string_view bytes);
    // Counts a write refused for a reason of the port's own (closed, failed).
    void countRefused(std::size_t bytes);

    // What the device should take next: the rest of the front write and
    // everything after it, as one run of bytes.
    std::string_view waiting() const { return std::string_view(bytes_).substr(taken_); }
    // The device took the first `n` bytes of waiting().
    void took(std::size_t n);

    std::size_t size() const { return bytes_.size() - taken_; }
    bool empty() const { return size() == 0; }
    // The device has taken part, but not all, of the front write.
    bool frontBegun() const { return taken_ > 0; }

    // Drops every write the device has not begun; the rest of a begun one
    // stays. Returns the bytes dropped.
    std::size_t dropUnbegun();
    // Drops everything, a begun write too (for when the device itself has
    // thrown away what it took of it).
    void clear();

    std::size_t refusedWrites() const { return refusedWrites_; }
    std::size_t refusedBytes() const { return refusedBytes_; }

private:
    std::size_t capacity_;
    std::string bytes_;
    std::deque<std::size_t> lengths_; // one per write still (partly) waiting
    std::size_t taken_ = 0; // of bytes_ (and of the front write) already taken
    std::size_t refusedWrites_ = 0;
    std::size_t refusedBytes_ = 0;
};

// How long a close may wait for the device to take what is pending. Both
// ports give up at this deadline, so Stop, the end of a file and Quit finish
// within about a second however the consumer behaves. At 4800 baud it covers
// the most a serial port may hold at a close (a cycle started on the cycle
// guard's limit, see line_guard.h), so a close never cuts a sentence that a
// reading consumer would have received whole.
inline constexpr std::chrono::milliseconds closeDeadline { 1250 };
// How often a draining close looks again at what the device holds, where the
// device gives no signal when it has taken it.
inline constexpr std::chrono::milliseconds drainCheckEvery { 20 };

} // namespace korvane::platform
