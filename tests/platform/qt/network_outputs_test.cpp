// The network outputs of a run over real sockets on 127.0.0.1: a TCP server
// and a UDP sender behind one fan-out.
#include "platform/qt/network_outputs.h"

#include <QTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/qt/qt_event_loop.h"
#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using testing::waitFor;

std::string sentence(int n)
{
    return "$GPTST," + std::to_string(100000 + n) + ",A,4800,N,8,1*00\r\n";
}

// A socket of ours on 127.0.0.1, non-blocking.
struct Socket {
    explicit Socket(int type)
        : fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    std::uint16_t bindAnyPort()
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }
    void connectTo(std::uint16_t port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    void readAvailable()
    {
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
    int fd;
    std::string received;
};

// A port nobody listens on just now.
std::uint16_t freePort()
{
    Socket probe(SOCK_STREAM);
    return probe.bindAnyPort();
}

TEST(NetworkOutputsTest, WhatCannotBeOpenedIsSaidAndTheRestOpens)
{
    QtEventLoop loop;
    Socket udpListener(SOCK_DGRAM);
    const std::string udp = "127.0.0.1:" + std::to_string(udpListener.bindAnyPort());
    const std::string tcp = std::to_string(freePort());
    NetworkOutputs network(loop, { tcp, "127.0.0.1:notaport" }, { udp, "10111" });
    ASSERT_EQ(network.errors().size(), 2u);
    EXPECT_EQ(network.errors()[0].kind, "tcp");
    EXPECT_EQ(network.errors()[0].address, "127.0.0.1:notaport");
    EXPECT_EQ(network.errors()[1].kind, "udp");
    EXPECT_FALSE(network.errors()[1].reason.empty());
    EXPECT_EQ(network.outputs().size(), 2u);
}

TEST(NetworkOutputsTest, AStalledClientHoldsBackNeitherTheOtherClientNorTheDatagramsAndCloseIsSaidOnce)
{
    QtEventLoop loop;
    Socket udpListener(SOCK_DGRAM);
    const std::uint16_t udpPort = udpListener.bindAnyPort();
    const std::uint16_t tcpPort = freePort();
    NetworkOutputs network(loop, { std::to_string(tcpPort) }, { "127.0.0.1:" + std::to_string(udpPort) });
    ASSERT_TRUE(network.errors().empty()) << network.errors()[0].reason;
    std::vector<Notice> notices;
    network.outputs().onNotice = [&](const Notice& n) { notices.push_back(n); };

    Socket stalled(SOCK_STREAM);
    const int small = 2048;
    ::setsockopt(stalled.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    stalled.connectTo(tcpPort);
    Socket reader(SOCK_STREAM);
    reader.connectTo(tcpPort);
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(notices.begin(), notices.end(), [](const Notice& n) {
            return n.text.find("connected") != std::string::npos;
        }) == 2;
    }));

    std::string all;
    int datagrams = 0;
    // Less than the 64 KiB after which a client is dropped.
    for (int n = 0; n < 1500; ++n) {
        network.outputs().send(sentence(n));
        all += sentence(n);
        if (n % 30 == 0) {
            QTest::qWait(1);
            reader.readAvailable();
            char buffer[256];
            while (::recv(udpListener.fd, buffer, sizeof buffer, 0) > 0)
                ++datagrams;
        }
    }
    EXPECT_TRUE(waitFor([&] {
        reader.readAvailable();
        return reader.received.size() == all.size();
    }));
    EXPECT_EQ(reader.received, all) << "the stalled client held nothing back";
    EXPECT_GT(datagrams, 0);

    int closed = 0;
    network.outputs().onClosed = [&] { ++closed; };
    network.outputs().close();
    EXPECT_EQ(closed, 0) << "from the event loop";
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(closed, 1) << "closed once";
    // What the stalled client gets once it reads is whole sentences in order.
    EXPECT_TRUE(waitFor([&] {
        const std::size_t before = stalled.received.size();
        stalled.readAvailable();
        return before > 0 && stalled.received.size() == before;
    }));
    EXPECT_EQ(stalled.received, all.substr(0, stalled.received.size()));
    EXPECT_EQ(stalled.received.substr(stalled.received.size() - 2), "\r\n");
}

} // namespace
} // namespace korvane::platform
