#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvane::platform {

// The line to the consumer: 4800 baud, no parity, 8 data bits, 1 stop bit.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens `device` and configures the line. False when the device does not
    // exist, is in use or refuses the settings; the port then stays closed.
    virtual bool open(const std::string& device) = 0;
    virtual bool isOpen() const = 0;

    // Hands bytes to the port and returns at once; never waits for the line.
    // True when the port took all of them; false when it took none (closed,
    // full or failing). A port never takes part of a write.
    virtual bool write(std::string_view bytes) = 0;

    // Bytes handed over but not yet taken by the device.
    virtual std::size_t pendingBytes() const = 0;

    // Writes out what is pending (about one second at most) and closes. Does
    // nothing when the port is closed. onClosed is raised once the device is
    // really closed, which may be before close() returns.
    virtual void close() = 0;

    // Raised when a close() has finished (drained or at its deadline).
    std::function<void()> onClosed;

    // Raised when an open port fails under us (device unplugged, the other
    // end of a pseudo-terminal gone, writes refused or stalled). The port is
    // closed by then; the reason is a short human-readable text.
    std::function<void(const std::string& reason)> onFailure;
};

} // namespace korvane::platform
