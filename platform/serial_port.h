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

    // Bytes handed over that have not reached the consumer yet, as far as
    // the port can tell. A reader that stops reading keeps this high; that is
    // an overloaded line, never a failure. Reading it changes nothing.
    virtual std::size_t pendingBytes() const = 0;

    // Returns at once; writes are refused from here on. The port goes on
    // writing out what is pending from the event loop and closes when that is
    // done or after about a second, then raises onClosed (possibly before
    // close() returns, when nothing was pending). Does nothing when the port
    // is closed or already closing. An open() before onClosed ends the wait
    // (onClosed is raised then).
    virtual void close() = 0;

    // A close() has begun and not finished yet (onClosed is still to come).
    // Ports whose close() always finishes before it returns need not say.
    virtual bool isDraining() const { return false; }

    // Raised once for each close() that found the port open.
    std::function<void()> onClosed;

    // Raised when an open port fails under us: the device gone (unplugged,
    // hung up, the other end of a pseudo-terminal closed) or a write error.
    // The port is closed by then; the reason is a short human-readable text.
    std::function<void(const std::string& reason)> onFailure;
};

} // namespace korvane::platform
