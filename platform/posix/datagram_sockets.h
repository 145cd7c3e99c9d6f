#pragma once

#include <string>

namespace korvane::platform {

// The datagram sockets every UDP destination of a run sends through: one for
// IPv4 and one for IPv6, made when first wanted. A sendto() names its
// destination, so one socket serves any number of them, and a run with a
// thousand destinations holds two descriptors, not a thousand.
class DatagramSockets {
public:
    DatagramSockets() = default;
    ~DatagramSockets();
    DatagramSockets(const DatagramSockets&) = delete;
    DatagramSockets& operator=(const DatagramSockets&) = delete;

    // The socket for `family` (AF_INET or AF_INET6), non-blocking, allowed to
    // broadcast; -1 with the system's reason in `error` when none can be made.
    int socketFor(int family, std::string& error);
    // How many sockets are open.
    int count() const { return (ipv4_ >= 0) + (ipv6_ >= 0); }

private:
    int ipv4_ = -1;
    int ipv6_ = -1;
};

} // namespace korvane::platform
