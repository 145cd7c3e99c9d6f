#include "platform/posix/udp_output.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <utility>

namespace korvane::platform {

UdpOutput::UdpOutput(EventLoop& loop)
    : UdpOutput(loop, std::make_shared<DatagramSockets>())
{
}

UdpOutput::UdpOutput(EventLoop& loop, std::shared_ptr<DatagramSockets> sockets)
    : posted_(loop)
    , sockets_(std::move(sockets))
{
}

// The socket is the shared one's; it closes with the last of its users.
UdpOutput::~UdpOutput() = default;

bool UdpOutput::open(const std::string& text)
{
    if (fd_ >= 0) {
        lastError_ = "already open";
        return false;
    }
    const AddressParse parsed = parseDestination(text);
    if (!parsed) {
        lastError_ = parsed.error;
        return false;
    }
    const int fd = sockets_->socketFor(parsed.address->family(), lastError_);
    if (fd < 0)
        return false;
    destination_ = *parsed.address;
    fd_ = fd;
    name_ = "UDP " + destination_.text();
    dropping_ = false;
    lastError_.clear();
    return true;
}

void UdpOutput::send(std::string_view sentence)
{
    if (fd_ < 0 || sentence.empty())
        return;
    ssize_t n;
    do {
        n = ::sendto(fd_, sentence.data(), sentence.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
            reinterpret_cast<const sockaddr*>(&destination_.storage), destination_.length);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sentence.size())) {
        ++sent_;
        if (dropping_) {
            dropping_ = false;
            // A total, not this spell's share: spells that come and go faster
            // than they are said are told together with the last one's text.
            notice(Notice::Kind::Ended, "datagrams go out again (" + std::to_string(dropped_) + " dropped so far)");
        }
        return;
    }
    // A datagram goes whole or not at all; whatever the reason, this one is
    // lost and the next may fare better.
    const std::string reason = n < 0 ? std::strerror(errno) : "sent in part";
    ++dropped_;
    if (!dropping_) {
        dropping_ = true;
        notice(Notice::Kind::Began, "dropping datagrams (" + reason + ")");
    }
}

void UdpOutput::close()
{
    if (fd_ < 0)
        return;
    fd_ = -1;
    posted_.raise(onClosed);
}

void UdpOutput::notice(Notice::Kind kind, const std::string& text)
{
    posted_.post([this, notice = Notice { kind, name_, text, "refused" }] {
        if (onNotice)
            onNotice(notice);
    });
}

} // namespace korvane::platform
