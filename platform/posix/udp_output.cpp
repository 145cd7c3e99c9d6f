#include "platform/posix/udp_output.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::platform {

UdpOutput::UdpOutput(EventLoop& loop)
    : posted_(loop)
{
}

UdpOutput::~UdpOutput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool UdpOutput::open(const std::string& text)
{
    if (fd_ >= 0) {
        lastError_ = name_ + ": already open";
        return false;
    }
    const AddressParse parsed = parseDestination(text);
    if (!parsed) {
        lastError_ = "UDP: " + parsed.error;
        return false;
    }
    destination_ = *parsed.address;
    const std::string where = "UDP " + destination_.text();
    const int fd = ::socket(destination_.family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = where + ": cannot make a socket: " + std::strerror(errno);
        return false;
    }
    // Whether an IPv4 address is some subnet's broadcast address depends on
    // the interfaces, so allow broadcasting always; it changes nothing for
    // any other destination.
    const int yes = 1;
    if (destination_.family() == AF_INET && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        lastError_ = where + ": cannot allow broadcasts: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = where;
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
    ::close(fd_);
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
