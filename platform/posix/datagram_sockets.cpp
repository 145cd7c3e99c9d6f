#include "platform/posix/datagram_sockets.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::platform {

DatagramSockets::~DatagramSockets()
{
    for (const int fd : { ipv4_, ipv6_ })
        if (fd >= 0)
            ::close(fd);
}

int DatagramSockets::socketFor(int family, std::string& error)
{
    int& fd = family == AF_INET6 ? ipv6_ : ipv4_;
    if (fd >= 0)
        return fd;
    const int made = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (made < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    // Whether an IPv4 address is some subnet's broadcast address depends on
    // the interfaces, so allow broadcasting always; it changes nothing for
    // any other destination.
    const int yes = 1;
    if (family == AF_INET && ::setsockopt(made, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        error = std::string("cannot allow broadcasts: ") + std::strerror(errno);
        ::close(made);
        return -1;
    }
    fd = made;
    return fd;
}

} // namespace korvane::platform
