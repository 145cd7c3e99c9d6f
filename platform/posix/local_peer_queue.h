#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace korvane::platform {

// What the other end of a TCP connection holds unread, and whether it was
// closed, when that end is a socket on this machine (a consumer on 127.0.0.1, the usual case). Such a
// consumer's kernel acknowledges everything it receives and, while its
// program reads nothing, keeps growing its receive buffer: from our side
// the connection looks as if every byte were taken. The kernel we share
// with it knows better, and says so through its socket diagnostics. It also
// tells a consumer that closed its socket from one that only shut its
// sending side, which the connection itself cannot until we write.
//
// Each question costs one request and one answer on a netlink socket, and
// never waits: an answer that is not there at once counts as no answer.
class LocalPeerQueue {
public:
    LocalPeerQueue();
    ~LocalPeerQueue();
    LocalPeerQueue(const LocalPeerQueue&) = delete;
    LocalPeerQueue& operator=(const LocalPeerQueue&) = delete;

    struct Peer {
        // Bytes it received that its program has not read yet.
        std::size_t unread = 0;
        // No program holds it any more (closed, not just shut for sending).
        bool closed = false;
    };

    // The peer of the connected TCP socket `fd`; nothing when the peer is not
    // a socket on this machine or the system does not say.
    std::optional<Peer> look(int fd);
    std::optional<std::size_t> unread(int fd)
    {
        const auto peer = look(fd);
        return peer ? std::optional<std::size_t>(peer->unread) : std::nullopt;
    }

private:
    int netlink_ = -1;
    std::uint32_t sequence_ = 0;
};

} // namespace korvane::platform
