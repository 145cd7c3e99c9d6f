#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvane::platform {

// The serial line to the consumer, real (a UART, a USB adapter) or virtual (a
// pseudo-terminal): 4800 baud unless the run asks for another speed (see
// kLineSpeeds in line_rate.h), no parity, 8 data bits, 1 stop bit. It carries
// whole sentences at a serial line's pace and says how far it has fallen
// behind, so that the transmission can hold back what would arrive late.
//
// Callbacks (onClosed, onFailure, onConsumerArrived) are raised from the event loop, never from
// inside a call of the owner's, so the owner may destroy the line in them.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens `device` and configures the line. On failure returns false,
    // leaves the line closed and sets `reason` to the system's own words,
    // bare, in English ("No such file or directory", "Device or resource
    // busy"), so that a message can put it after the device's name.
    virtual bool open(const std::string& device, std::string& reason) = 0;
    virtual bool isOpen() const = 0;

    // Hands whole sentences (CR LF included) to the line and returns at once;
    // never waits for the line. True when the line took all of them; false
    // when it took none (closed, full or failing): a line never takes part of
    // a write.
    virtual bool write(std::string_view sentences) = 0;

    // Bytes handed over that have not reached the consumer yet, as far as
    // the line can tell. A reader that stops reading keeps this high; that is
    // an overloaded line, never a failure. Reading it changes nothing.
    virtual std::size_t pendingBytes() const = 0;
    // Writes refused whole because the line was full, since it was made.
    virtual std::size_t refusedWrites() const = 0;

    // Returns at once; writes are refused from here on. The line goes on
    // writing out what is pending and closes when that is done or at
    // closeDeadline (write_queue.h), then raises onClosed. Does nothing when
    // the line is closed or already closing. An open() before onClosed ends
    // the wait with nothing lost (onClosed is raised then).
    virtual void close() = 0;
    // A close() has begun and its onClosed is still to come.
    virtual bool isDraining() const = 0;

    // Whether a consumer is there to read what is sent, open or not. The far
    // end of a cable cannot be seen, so a device counts as read from; a
    // virtual port knows whether a program has its terminal open.
    virtual bool consumerPresent() const { return true; }

    // Raised when a consumer arrives where there was none: a program has
    // opened the virtual port and had a moment to set it up. A line that
    // cannot see its consumer never raises it.
    std::function<void()> onConsumerArrived;

    // Raised once for each close() that found the line open.
    std::function<void()> onClosed;

    // Raised when an open line fails under us: the device gone (unplugged,
    // hung up, the other end of a pseudo-terminal closed) or a write error.
    // The line is closed by then; the reason is a short human-readable text.
    std::function<void(const std::string& reason)> onFailure;
};

} // namespace korvane::platform
