#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace korvane::platform {

// The speeds a serial line to a consumer may run at, slowest first; 4800 is
// the standard one and the default. Receivers and consumers of today often
// run at 9600 or faster.
inline constexpr std::array<int, 6> kLineSpeeds = { 4800, 9600, 19200, 38400, 57600, 115200 };
inline constexpr int kDefaultLineSpeed = 4800;

constexpr bool isLineSpeed(long baud)
{
    for (int speed : kLineSpeeds)
        if (speed == baud)
            return true;
    return false;
}

// "4800, 9600, ... or 115200", for messages about a speed that is none of them.
std::string lineSpeedsText();

// Bytes a second on a line at `baud`, 8N1: 10 bits a character (start, 8
// data, stop).
constexpr double bytesPerSecondAt(int baud)
{
    return baud / 10.0;
}

// The serial line as the consumer at its far end sees it: bytes leave at
// `bytesPerSecond` and no faster, whatever buffers lie between us and it (a
// kernel that ignores the baud rate, a null-modem program, a USB adapter).
// What has not left by this model is still pending, so a backlog hidden in
// those buffers is held back here instead of growing into seconds of delay.
class LineRate {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double kSerialBytesPerSecond = bytesPerSecondAt(kDefaultLineSpeed);

    explicit LineRate(double bytesPerSecond = kSerialBytesPerSecond)
        : bytesPerSecond_(bytesPerSecond)
    {
    }

    static LineRate atBaud(int baud) { return LineRate(bytesPerSecondAt(baud)); }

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
