// The network outputs of a run over real sockets on 127.0.0.1: a TCP server
// and a UDP sender behind one fan-out.
#include "platform/qt/network_outputs.h"

#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/fake/fake_name_resolver.h"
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
    bool bindPort(std::uint16_t port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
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

// The first port of the kernel's ephemeral range, from which every outgoing
// connection takes its local port.
int ephemeralStart()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int start = 32768;
    if (!(range >> start))
        return 32768;
    return start;
}

// A port for a server of ours, nobody's just now. Not one the kernel hands
// out for port 0: that lies in the ephemeral range, and between the probe's
// close and the server's bind a client of a test beside this one (some make
// thousands of connections) may take it as its local port. A port below that
// range is taken only by somebody naming it, and the probe's bind shows that
// nobody holds it now.
std::uint16_t freePort()
{
    const int top = std::max(std::min(ephemeralStart(), 32768), 20001);
    std::mt19937 pick(std::random_device {}());
    std::uniform_int_distribution<int> below(20000, top - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = static_cast<std::uint16_t>(below(pick));
        Socket probe(SOCK_STREAM);
        if (probe.bindPort(candidate))
            return candidate;
    }
    ADD_FAILURE() << "no free port between 20000 and " << top;
    return 0;
}

TEST(NetworkOutputsTest, WhatCannotBeOpenedIsSaidAndTheRestOpens)
{
    QtEventLoop loop;
    Socket udpListener(SOCK_DGRAM);
    const std::string udp = "127.0.0.1:" + std::to_string(udpListener.bindAnyPort());
    const std::string tcp = std::to_string(freePort());
    FakeNameResolver resolver(loop);
    NetworkOutputs network(loop, resolver, { tcp, "127.0.0.1:notaport" }, { udp, "10111" });
    ASSERT_EQ(network.errors().size(), 2u);
    EXPECT_EQ(network.errors()[0].kind, "tcp");
    EXPECT_EQ(network.errors()[0].address, "127.0.0.1:notaport");
    EXPECT_EQ(network.errors()[1].kind, "udp");
    EXPECT_FALSE(network.errors()[1].reason.empty());
    EXPECT_EQ(network.outputs().size(), 2u);
    EXPECT_TRUE(resolver.requests.empty()) << "nothing to look up";
    EXPECT_TRUE(network.settled());
    int settled = 0;
    network.onSettled = [&] { ++settled; };
    EXPECT_TRUE(waitFor([&] { return settled == 1; })) << "said from the loop even with nothing to wait for";
}

// Datagrams a listener has received by now, without waiting.
std::vector<std::string> drain(const Socket& listener)
{
    std::vector<std::string> got;
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(listener.fd, buffer, sizeof buffer, 0)) > 0)
        got.emplace_back(buffer, static_cast<std::size_t>(n));
    return got;
}

// Names are looked up side by side while the loop runs: the outputs named by
// number work at once, each named one joins when its answer comes, and the
// run is told once all have come.
TEST(NetworkOutputsTest, NamesAreLookedUpSideBySideWhileTheOutputsNamedByNumberWork)
{
    QtEventLoop loop;
    FakeNameResolver resolver(loop);
    Socket numbered(SOCK_DGRAM);
    Socket named(SOCK_DGRAM);
    const std::string numberedPort = std::to_string(numbered.bindAnyPort());
    const std::string namedPort = std::to_string(named.bindAnyPort());
    const std::uint16_t tcpPort = freePort();
    NetworkOutputs network(loop, resolver, { "feeder.example:" + std::to_string(tcpPort) },
        { "plotter.example:" + namedPort, "127.0.0.1:" + numberedPort, "nowhere.example:10111",
            "bad-port.example:99999" });
    int settled = 0;
    network.onSettled = [&] { ++settled; };

    // All three started before any answer; the bad port needs no lookup.
    ASSERT_EQ(resolver.requests.size(), 3u);
    EXPECT_EQ(resolver.requests[0]->host, "feeder.example");
    EXPECT_EQ(resolver.requests[1]->host, "plotter.example");
    EXPECT_EQ(resolver.requests[2]->host, "nowhere.example");
    ASSERT_EQ(network.errors().size(), 1u);
    EXPECT_NE(network.errors()[0].reason.find("99999"), std::string::npos) << network.errors()[0].reason;
    EXPECT_EQ(network.outputs().size(), 1u);
    EXPECT_FALSE(network.settled());
    network.outputs().send(sentence(1));
    EXPECT_TRUE(waitFor([&] { return !drain(numbered).empty(); })) << "the numbered destination works meanwhile";
    QTest::qWait(20);
    EXPECT_EQ(settled, 0);

    resolver.answer(1, { "127.0.0.1", {} });
    resolver.answer(2, { {}, "Name or service not known" });
    EXPECT_TRUE(waitFor([&] { return network.outputs().size() == 2u && network.errors().size() == 2u; }));
    EXPECT_EQ(settled, 0) << "one lookup still waits";
    network.outputs().send(sentence(2));
    EXPECT_TRUE(waitFor([&] { return !drain(named).empty(); })) << "the named destination joined";
    EXPECT_EQ(network.errors()[1].kind, "udp");
    EXPECT_EQ(network.errors()[1].address, "nowhere.example:10111");
    EXPECT_NE(network.errors()[1].reason.find("does not resolve: Name or service not known"), std::string::npos)
        << network.errors()[1].reason;

    resolver.answer(0, { "127.0.0.1", {} });
    EXPECT_TRUE(waitFor([&] { return settled == 1; }));
    EXPECT_TRUE(network.settled());
    EXPECT_EQ(network.outputs().size(), 3u);
    ASSERT_EQ(network.errors().size(), 2u);
    EXPECT_EQ(network.errors()[0].address, "nowhere.example:10111") << "in the order named, not as they ended";
    EXPECT_EQ(network.errors()[1].address, "bad-port.example:99999");
    Socket client(SOCK_STREAM);
    client.connectTo(tcpPort);
    // A client gets what is sent once it has been taken in.
    EXPECT_TRUE(waitFor([&] {
        network.outputs().send(sentence(3));
        client.readAvailable();
        return !client.received.empty();
    })) << "the server named by a name listens";
    QTest::qWait(20);
    EXPECT_EQ(settled, 1) << "said once";
}

// A name server that never answers holds nothing: the run closes at once,
// the lookup is given up, and an answer that comes after opens nothing.
TEST(NetworkOutputsTest, ALookupThatNeverEndsIsGivenUpAtTheClose)
{
    QtEventLoop loop;
    FakeNameResolver resolver(loop);
    Socket numbered(SOCK_DGRAM);
    NetworkOutputs network(
        loop, resolver, {}, { "silent.example:10111", "127.0.0.1:" + std::to_string(numbered.bindAnyPort()) });
    int settled = 0;
    network.onSettled = [&] { ++settled; };
    ASSERT_EQ(resolver.waiting(), 1u);

    int closed = 0;
    network.outputs().onClosed = [&] { ++closed; };
    network.stopLookups();
    network.outputs().close();
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_TRUE(resolver.requests[0]->cancelled);
    resolver.answer(0, { "127.0.0.1", {} });
    QTest::qWait(20);
    EXPECT_EQ(network.outputs().size(), 1u) << "nothing opened after the close";
    EXPECT_EQ(settled, 0);
}

// Open descriptors of this process.
std::size_t openDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator {}));
}

// Every UDP destination sends through one socket, so a thousand of them
// cannot use up the descriptors; beyond the cap they are left out and counted.
TEST(NetworkOutputsTest, UdpDestinationsShareOneSocketAndThoseBeyondTheCapAreLeftOut)
{
    QtEventLoop loop;
    FakeNameResolver resolver(loop);
    Socket listener(SOCK_DGRAM);
    const std::string destination = "127.0.0.1:" + std::to_string(listener.bindAnyPort());
    const std::size_t wanted = 1010;
    const std::size_t before = openDescriptors();
    NetworkOutputs network(loop, resolver, {}, std::vector<std::string>(wanted, destination));
    EXPECT_EQ(openDescriptors(), before + 1) << "one IPv4 datagram socket for all";
    EXPECT_TRUE(network.errors().empty());
    EXPECT_EQ(network.outputs().size(), NetworkOutputs::kMaxOutputs);
    EXPECT_EQ(network.unused(), wanted - NetworkOutputs::kMaxOutputs);

    network.outputs().send(sentence(1));
    std::vector<std::string> got;
    EXPECT_TRUE(waitFor([&] {
        for (auto& d : drain(listener))
            got.push_back(d);
        return got.size() == NetworkOutputs::kMaxOutputs;
    })) << got.size();
    EXPECT_EQ(std::count(got.begin(), got.end(), sentence(1)), static_cast<long>(NetworkOutputs::kMaxOutputs));

    // TCP servers count toward the same cap, and come first: here the UDP
    // destination is the one left out (port 0 makes each server an error,
    // so that no ports need to be found).
    NetworkOutputs mixed(loop, resolver, std::vector<std::string>(NetworkOutputs::kMaxOutputs, "0"), { destination });
    EXPECT_EQ(mixed.unused(), 1u);
    EXPECT_EQ(mixed.errors().size(), NetworkOutputs::kMaxOutputs);
    EXPECT_TRUE(
        std::all_of(mixed.errors().begin(), mixed.errors().end(), [](const auto& e) { return e.kind == "tcp"; }));
    EXPECT_TRUE(mixed.outputs().empty());
}

TEST(NetworkOutputsTest, AStalledClientHoldsBackNeitherTheOtherClientNorTheDatagramsAndCloseIsSaidOnce)
{
    QtEventLoop loop;
    Socket udpListener(SOCK_DGRAM);
    const std::uint16_t udpPort = udpListener.bindAnyPort();
    const std::uint16_t tcpPort = freePort();
    FakeNameResolver resolver(loop);
    NetworkOutputs network(loop, resolver, { std::to_string(tcpPort) }, { "127.0.0.1:" + std::to_string(udpPort) });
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
