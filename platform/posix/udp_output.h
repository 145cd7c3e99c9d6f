#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/network_address.h"
#include "platform/serial_port.h"

namespace korvane::platform {

// NMEA as UDP datagrams to one destination: each write is one datagram,
// sentence and CR LF together. The destination may be a broadcast address.
//
// Sending never waits: a datagram the socket cannot take at once (its buffer
// full, the network unreachable, too long for a datagram) is dropped and
// counted, and the write reports that it was not taken. Nothing is queued,
// so pendingBytes() is always 0. A datagram socket has no peer that can go
// away, so onFailure is never raised.
class UdpOutput : public SerialPort {
public:
    UdpOutput() = default;
    ~UdpOutput() override;
    UdpOutput(const UdpOutput&) = delete;
    UdpOutput& operator=(const UdpOutput&) = delete;

    // `text` is a numeric "HOST:PORT" (see parseDestination); names are
    // looked up beforehand by whoever reads the user's input.
    bool open(const std::string& text) override;
    bool isOpen() const override { return fd_ >= 0; }
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override { return 0; }
    void close() override;

    // Why the last open() failed.
    const std::string& lastError() const { return lastError_; }
    const std::string& destination() const { return destinationText_; }
    std::size_t sentDatagrams() const { return sent_; }
    std::size_t droppedDatagrams() const { return dropped_; }

    // One line for the user when datagrams start being dropped and when they
    // go out again. Must not destroy the output.
    std::function<void(const std::string&)> onNotice;

private:
    void notice(const std::string& text);

    int fd_ = -1;
    NetworkAddress destination_;
    std::string destinationText_;
    std::string lastError_;
    std::size_t sent_ = 0;
    std::size_t dropped_ = 0;
    std::size_t droppedSinceNotice_ = 0;
    bool dropping_ = false;
};

} // namespace korvane::platform
