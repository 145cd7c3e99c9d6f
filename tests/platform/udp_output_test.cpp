#include "platform/posix/udp_output.h"

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace korvane::platform {
namespace {

std::string numberedSentence(int n)
{
    std::string digits = std::to_string(n);
    return "$GPTST," + std::string(6 - digits.size(), '0') + digits + ",A,4800,N,8,1*00\r\n";
}

// A datagram socket bound to `address` (port 0: any free one) that the test
// reads, as a consumer listening for NMEA would.
class Listener {
public:
    explicit Listener(const char* address)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in in {};
        in.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &in.sin_addr);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
        socklen_t length = sizeof in;
        if (bound_ && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) == 0)
            port_ = ntohs(in.sin_port);
    }
    ~Listener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool bound() const { return bound_; }
    std::string address(const char* host = "127.0.0.1") const
    {
        return std::string(host) + ":" + std::to_string(port_);
    }

    // Up to `want` datagrams, as they arrive; fewer when none comes for
    // `patienceMs`.
    std::vector<std::string> receive(std::size_t want, int patienceMs = 2000) const
    {
        std::vector<std::string> got;
        std::vector<char> buffer(70000);
        while (got.size() < want) {
            pollfd pfd { fd_, POLLIN, 0 };
            if (::poll(&pfd, 1, patienceMs) <= 0)
                break;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n < 0)
                break;
            got.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int fd_;
    bool bound_ = false;
    std::uint16_t port_ = 0;
};

TEST(UdpOutputTest, EachWriteIsOneDatagramWithItsLineEnd)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    UdpOutput output;
    ASSERT_TRUE(output.open(listener.address())) << output.lastError();
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.destination(), listener.address());

    std::vector<std::string> sent;
    for (int n = 1; n <= 50; ++n) {
        sent.push_back(numberedSentence(n));
        EXPECT_TRUE(output.write(sent.back())) << sent.back();
        EXPECT_EQ(output.pendingBytes(), 0u);
    }
    EXPECT_EQ(listener.receive(sent.size()), sent);
    EXPECT_EQ(output.sentDatagrams(), 50u);
    EXPECT_EQ(output.droppedDatagrams(), 0u);
}

TEST(UdpOutputTest, ADatagramTheSocketRefusesIsDroppedCountedAndReportedOnce)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    UdpOutput output;
    std::vector<std::string> notices;
    output.onNotice = [&](const std::string& text) { notices.push_back(text); };
    ASSERT_TRUE(output.open(listener.address())) << output.lastError();

    // No datagram holds more than 65507 bytes: such a line cannot go.
    const std::string tooLong = "$GPTXT," + std::string(70000, 'x') + "\r\n";
    EXPECT_TRUE(output.write(numberedSentence(1)));
    EXPECT_FALSE(output.write(tooLong));
    EXPECT_FALSE(output.write(tooLong));
    EXPECT_TRUE(output.write(numberedSentence(2)));

    EXPECT_EQ(listener.receive(2), (std::vector<std::string> { numberedSentence(1), numberedSentence(2) }));
    EXPECT_EQ(output.sentDatagrams(), 2u);
    EXPECT_EQ(output.droppedDatagrams(), 2u);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("UDP " + listener.address() + ": dropping datagrams"), std::string::npos) << notices[0];
    EXPECT_NE(notices[1].find("datagrams go out again (2 dropped)"), std::string::npos) << notices[1];
}

TEST(UdpOutputTest, ABroadcastAddressWorksWhenNamed)
{
    // The loopback network's broadcast address: nothing leaves the machine.
    Listener listener("127.255.255.255");
    if (!listener.bound())
        GTEST_SKIP() << "this system cannot bind 127.255.255.255";
    UdpOutput output;
    ASSERT_TRUE(output.open(listener.address("127.255.255.255"))) << output.lastError();
    ASSERT_TRUE(output.write(numberedSentence(7))) << "dropped: " << output.droppedDatagrams();
    EXPECT_EQ(listener.receive(1), std::vector<std::string> { numberedSentence(7) });
}

TEST(UdpOutputTest, ClosedItTakesNothingAndOpenRefusesBadAddressesWithAReason)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    UdpOutput output;
    int closed = 0;
    output.onClosed = [&] { ++closed; };
    EXPECT_FALSE(output.write(numberedSentence(1)));

    const std::pair<const char*, const char*> bad[] = {
        { "10111", "give the host as well as the port" },
        { "127.0.0.1:70000", "is not a port number" },
        { "localhost:10111", "give a numeric address" },
    };
    for (const auto& [text, why] : bad) {
        EXPECT_FALSE(output.open(text)) << text;
        EXPECT_NE(output.lastError().find(why), std::string::npos) << text << ": " << output.lastError();
        EXPECT_FALSE(output.isOpen()) << text;
    }

    ASSERT_TRUE(output.open(listener.address()));
    output.close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(output.write(numberedSentence(2)));
    output.close();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(listener.receive(1, 200).empty());
}

} // namespace
} // namespace korvane::platform
