#pragma once

#include <chrono>
#include <cstddef>

namespace korvane::platform {

// The serial line as the consumer at its far end sees it: bytes leave at
// `bytesPerSecond` and no faster, whatever buffers lie between us and it (a
// kernel that ignores the baud rate, a null-modem program, a USB adapter).
// What has not left by this model is still pending, so a backlog hidden in
// those buffers is held back here instead of growing into seconds of delay.
class LineRate {
public:
    using Clock = std::chrono::steady_clock;

    // 4800 baud at 10 bits a character (start, 8 data, stop).
    static constexpr double kSerialBytesPerSecond = 4800.0 / 10.0;

    explicit LineRate(double bytesPerSecond = kSerialBytesPerSecond)
        : bytesPerSecond_(bytesPerSecond)
    {
    }

    // `n` bytes were handed to the line at `now`.
    void sent(std::size_t n, Clock::time_point now);
    // Bytes that have not left the line by `now`.
    std::size_t backlog(Clock::time_point now) const;
    void reset() { backlog_ = 0.0; }

private:
    double bytesPerSecond_;
    double backlog_ = 0.0; // as of since_
    Clock::time_point since_ {};
    double at(Clock::time_point now) const;
};

} // namespace korvane::platform
