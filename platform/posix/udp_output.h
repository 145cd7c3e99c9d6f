#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/output.h"
#include "platform/posix/datagram_sockets.h"
#include "platform/posix/network_address.h"
#include "platform/posted_calls.h"

namespace korvane::platform {

// NMEA as UDP datagrams to one destination: each sentence is one datagram,
// CR LF included. The destination may be a broadcast address.
//
// Sending never waits: a datagram the socket cannot take at once (its buffer
// full, the network unreachable, too long for a datagram) is dropped and
// counted; nothing is queued. Dropping begins and ends with a notice (state
// "refused"). A datagram socket has no peer that can go away, so onFailure
// is never raised. Callbacks come from `loop`.
//
// It sends through a socket it may share with every other destination of the
// run (see DatagramSockets); closing it leaves the shared socket to the
// others.
class UdpOutput : public Output {
public:
    // With sockets of its own.
    explicit UdpOutput(EventLoop& loop);
    UdpOutput(EventLoop& loop, std::shared_ptr<DatagramSockets> sockets);
    ~UdpOutput() override;
    UdpOutput(const UdpOutput&) = delete;
    UdpOutput& operator=(const UdpOutput&) = delete;

    // `text` is a numeric "HOST:PORT" (see parseDestination); names are
    // looked up beforehand by whoever reads the user's input. False with
    // lastError() when it cannot be used; the reason names no output, as
    // whoever says it names the output already.
    bool open(const std::string& text);
    bool isOpen() const override { return fd_ >= 0; }
    void send(std::string_view sentence) override;
    // Nothing waits in a datagram socket of ours: closed at once, reported
    // from the loop.
    void close() override;

    // Why the last open() failed.
    const std::string& lastError() const { return lastError_; }
    // "UDP 127.0.0.1:10111": what notices are about.
    const std::string& name() const { return name_; }
    std::size_t sentDatagrams() const { return sent_; }
    std::size_t droppedDatagrams() const { return dropped_; }

private:
    void notice(Notice::Kind kind, const std::string& text);

    PostedCalls posted_;
    std::shared_ptr<DatagramSockets> sockets_;
    int fd_ = -1; // one of sockets_, or -1 while closed
    NetworkAddress destination_;
    std::string name_;
    std::string lastError_;
    std::size_t sent_ = 0;
    std::size_t dropped_ = 0;
    bool dropping_ = false;
};

} // namespace korvane::platform
