#include "platform/posix/udp_output.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::platform {

UdpOutput::~UdpOutput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool UdpOutput::open(const std::string& text)
{
    close();
    const AddressParse parsed = parseDestination(text);
    if (!parsed) {
        lastError_ = "UDP: " + parsed.error;
        return false;
    }
    destination_ = *parsed.address;
    destinationText_ = destination_.text();
    const int fd = ::socket(destination_.family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = "UDP " + destinationText_ + ": cannot make a socket: " + std::strerror(errno);
        return false;
    }
    // Whether an IPv4 address is some subnet's broadcast address depends on
    // the interfaces, so allow broadcasting always; it changes nothing for
    // any other destination.
    const int yes = 1;
    if (destination_.family() == AF_INET && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        lastError_ = "UDP " + destinationText_ + ": cannot allow broadcasts: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dropping_ = false;
    droppedSinceNotice_ = 0;
    lastError_.clear();
    return true;
}

bool UdpOutput::write(std::string_view bytes)
{
    if (fd_ < 0)
        return false;
    if (bytes.empty())
        return true;
    ssize_t n;
    do {
        n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
            reinterpret_cast<const sockaddr*>(&destination_.storage), destination_.length);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(bytes.size())) {
        ++sent_;
        if (dropping_) {
            dropping_ = false;
            notice("UDP " + destinationText_ + ": datagrams go out again (" + std::to_string(droppedSinceNotice_)
                + " dropped)");
            droppedSinceNotice_ = 0;
        }
        return true;
    }
    // A datagram goes whole or not at all; whatever the reason, this one is
    // lost and the next may fare better.
    const std::string reason = n < 0 ? std::strerror(errno) : "sent in part";
    ++dropped_;
    ++droppedSinceNotice_;
    if (!dropping_) {
        dropping_ = true;
        notice("UDP " + destinationText_ + ": dropping datagrams (" + reason + ")");
    }
    return false;
}

void UdpOutput::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (onClosed)
        onClosed();
}

void UdpOutput::notice(const std::string& text)
{
    if (onNotice)
        onNotice(text);
}

} // namespace korvane::platform
