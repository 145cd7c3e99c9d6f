#include "platform/posix/local_peer_queue.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

// Copies the address of `from` into the diagnostics' form; false for a
// family that has none.
bool diagAddress(const sockaddr_storage& from, __be32 (&to)[4], __be16& port)
{
    if (from.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(from);
        to[0] = v4.sin_addr.s_addr;
        port = v4.sin_port;
        return true;
    }
    if (from.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(from);
        std::memcpy(to, &v6.sin6_addr, sizeof v6.sin6_addr);
        port = v6.sin6_port;
        return true;
    }
    return false;
}

} // namespace

LocalPeerQueue::LocalPeerQueue()
    : netlink_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
{
}

LocalPeerQueue::~LocalPeerQueue()
{
    if (netlink_ >= 0)
        ::close(netlink_);
}

std::optional<LocalPeerQueue::Peer> LocalPeerQueue::look(int fd)
{
    if (netlink_ < 0)
        return std::nullopt;
    sockaddr_storage ours {};
    sockaddr_storage theirs {};
    socklen_t length = sizeof ours;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &length) != 0)
        return std::nullopt;
    length = sizeof theirs;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &length) != 0 || ours.ss_family != theirs.ss_family)
        return std::nullopt;

    // The peer's socket, seen from its side: its source is our peer address.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask {};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.header.nlmsg_seq = ++sequence_;
    ask.request.sdiag_family = static_cast<__u8>(ours.ss_family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    ask.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (!diagAddress(theirs, ask.request.id.idiag_src, ask.request.id.idiag_sport)
        || !diagAddress(ours, ask.request.id.idiag_dst, ask.request.id.idiag_dport))
        return std::nullopt;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink_, &ask, sizeof ask, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel)
        != static_cast<ssize_t>(sizeof ask))
        return std::nullopt;

    // The kernel answers while it takes the request; answers to questions
    // given up earlier are read past.
    alignas(nlmsghdr) std::array<char, 8192> answer;
    for (;;) {
        const ssize_t n = ::recv(netlink_, answer.data(), answer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        int left = static_cast<int>(n);
        // The kernel's macros compare its unsigned lengths with an int.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
        for (auto* message = reinterpret_cast<nlmsghdr*>(answer.data()); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
#pragma GCC diagnostic pop
            if (message->nlmsg_seq != sequence_)
                continue;
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return std::nullopt; // an error: no such socket here
            const auto* about = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
            // A socket no file refers to any more has no inode.
            return Peer { .unread = about->idiag_rqueue, .closed = about->idiag_inode == 0 };
        }
    }
}

} // namespace korvane::platform
