/*
 * Tests LocalPeerQueue against real TCP connections on the loopback address. `unread` should
 * report how many bytes sent on a socket the other end has not read yet, and `nullopt` for
 * anything that is not a connected socket. `look` should tell a peer that closed its socket from
 * one that only shut its sending side. `Connection` builds each accepted pair, and `theirsHolds`
 * waits until sent bytes have arrived, so no count is read before delivery ends.
 */
#include "platform/posix/local_peer_queue.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace korvane::platform {
namespace {

// A connection on 127.0.0.1: `ours` as a server accepted it, `theirs` is
// the consumer's end.
struct Connection {
    // The listening socket is kept open until the destructor, together with both ends of the
    // accepted connection.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int theirs = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Stays -1 if `accept4` fails, so the destructor skips it.
    int ours = -1;

    Connection()
    {
        // The zeroed address leaves `sin_port` at 0, so `bind` takes a free port chosen by the
        // kernel.
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
        // Connects to the address that `getsockname` filled in, which holds the port the kernel
        // chose.
        EXPECT_EQ(::connect(theirs, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        // A blocking `connect` on loopback returns once the handshake is done, so the connection
        // already waits in the backlog of 1 and `accept4` has it at once.
        ours = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(ours, 0);
    }
    ~Connection()
    {
        // Each descriptor that is still open is closed once; a test that closes `theirs` itself
        // sets it to -1 first.
        for (int fd : { listener, theirs, ours })
            if (fd >= 0)
                ::close(fd);
    }

    // Waits (briefly, by poll) until the consumer's end holds `bytes` unread.
    bool theirsHolds(int bytes)
    {
        // 200 tries with a poll of at most 10 ms each bound the wait to about two seconds.
        for (int tries = 0; tries < 200; ++tries) {
            int n = 0;
            ::ioctl(theirs, FIONREAD, &n);
            // Needs an exact match; with 0 bytes expected it returns on the first try.
            if (n == bytes)
                return true;
            pollfd readable { theirs, POLLIN, 0 };
            ::poll(&readable, 1, 10);
        }
        return false;
    }
};

TEST(LocalPeerQueueTest, SaysWhatAConsumerOnThisMachineHasNotReadYet)
{
    struct Case {
        const char* what;
        std::size_t written;
        std::size_t read;
    };
    const Case cases[] = {
        { "nothing written", 0, 0 },
        { "written, nothing read", 3000, 0 },
        { "written, part read", 3000, 1200 },
        { "written, all read", 3000, 3000 },
    };
    // One queue object serves every case, since each case passes in its own socket.
    LocalPeerQueue peers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        const std::string bytes(c.written, 'x');
        ASSERT_EQ(::send(connection.ours, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(c.written));
        // Waits for every sent byte to arrive before reading, so the read and the count below do
        // not race delivery.
        ASSERT_TRUE(connection.theirsHolds(static_cast<int>(c.written)));
        std::string into(c.read, '\0');
        if (c.read > 0) {
            ASSERT_EQ(::read(connection.theirs, into.data(), c.read), static_cast<ssize_t>(c.read));
        }
        // The expected value is written minus read: for example, 3000 minus 1200 gives 1800.
        EXPECT_EQ(peers.unread(connection.ours), std::optional<std::size_t>(c.written - c.read));
    }
}

// An unconnected TCP socket, the write end of a pipe and -1 should all give `nullopt`, not zero.
TEST(LocalPeerQueueTest, SaysNothingForWhatIsNotAConnectedSocketHere)
{
    LocalPeerQueue peers;
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(peers.unread(unconnected), std::nullopt);
    EXPECT_EQ(peers.unread(pipeEnds[1]), std::nullopt);
    EXPECT_EQ(peers.unread(-1), std::nullopt);
    ::close(unconnected);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A consumer that only shut its sending side still reads; one that closed
// its socket is gone, though our side of the connection looks the same.
TEST(LocalPeerQueueTest, TellsAClosedConsumerFromOneThatOnlyStoppedSending)
{
    struct Case {
        const char* what;
        // SHUT_WR shuts the consumer's sending side, and kClose closes its socket.
        int how; // -1: open; SHUT_WR; or close
        bool closed;
    };
    // 100 differs from -1 and from every SHUT_ value, so it cannot be taken for a shutdown mode.
    constexpr int kClose = 100;
    const Case cases[] = {
        { "open", -1, false },
        { "sending side shut", SHUT_WR, false },
        { "closed", kClose, true },
    };
    LocalPeerQueue peers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        if (c.how == kClose) {
            ::close(connection.theirs);
            // Set to -1 so the destructor does not close the descriptor a second time.
            connection.theirs = -1;
        } else if (c.how >= 0) {
            ::shutdown(connection.theirs, c.how);
        }
        const auto peer = peers.look(connection.ours);
        ASSERT_TRUE(peer.has_value());
        EXPECT_EQ(peer->closed, c.closed);
        // Nothing was sent in any case, so the count is zero whether the peer is open, half shut
        // or closed.
        EXPECT_EQ(peer->unread, 0u);
    }
}

} // namespace
} // namespace korvane::platform
