/*
 * Checks UdpOutput against a real loopback datagram socket that the test reads, so each send can
 * be matched to one arriving datagram. Refused datagrams are dropped and counted, and a spell of
 * dropping is reported as Began and Ended notices. Those notices, like onClosed, are posted to a
 * FakeEventLoop and reach the handler only when the test runs it, never from inside send or close.
 * One test routes the notices into a NoticeReport whose FakeTimers the test fires by hand to check
 * the periodic summary. Other tests cover bad addresses, closing, a broadcast destination and one
 * DatagramSockets object shared by two outputs.
 */
#include "platform/posix/udp_output.h"

#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_message_sink.h"
#include "platform/fake/fake_timer.h"
#include "platform/notice_report.h"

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
    // Zero-pads n to six digits, so for n = 42 the field reads 000042 and every sentence is
    // distinct but equally long; n must have at most six digits.
    return "$GPTST," + std::string(6 - digits.size(), '0') + digits + ",A,4800,N,8,1*00\r\n";
}

// A datagram socket bound to `address` (port 0: any free one) that the test
// reads, as a consumer listening for NMEA would.
class Listener {
public:
    // Binding port 0 lets the kernel pick a free port, which getsockname then reads back, so tests
    // never contend for a fixed port.
    explicit Listener(const char* address)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in in {};
        in.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &in.sin_addr);
        // bound_ stays false when the socket could not be made or bound, and every test checks
        // bound() before relying on the listener.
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
        // Larger than any UDP payload can be, so recv never cuts a datagram short.
        std::vector<char> buffer(70000);
        while (got.size() < want) {
            pollfd pfd { fd_, POLLIN, 0 };
            // A timeout or poll error ends the wait early with what arrived so far, which is how
            // tests show that nothing came.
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
    FakeEventLoop loop;
    UdpOutput output(loop);
    ASSERT_TRUE(output.open(listener.address())) << output.lastError();
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.name(), "UDP " + listener.address());

    std::vector<std::string> sent;
    for (int n = 1; n <= 50; ++n) {
        sent.push_back(numberedSentence(n));
        output.send(sent.back());
        // The count rises within send itself, since this test never runs the loop.
        EXPECT_EQ(output.sentDatagrams(), sent.size()) << sent.back();
    }
    // Comparing whole vectors checks the number of datagrams, their order, and that each kept its
    // CR LF.
    EXPECT_EQ(listener.receive(sent.size()), sent);
    EXPECT_EQ(output.sentDatagrams(), 50u);
    EXPECT_EQ(output.droppedDatagrams(), 0u);
}

TEST(UdpOutputTest, ADatagramTheSocketRefusesIsDroppedCountedAndReportedOnce)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    FakeEventLoop loop;
    UdpOutput output(loop);
    std::vector<Notice> notices;
    output.onNotice = [&](const Notice& notice) { notices.push_back(notice); };
    ASSERT_TRUE(output.open(listener.address())) << output.lastError();

    // No datagram holds more than 65507 bytes: such a line cannot go.
    const std::string tooLong = "$GPTXT," + std::string(70000, 'x') + "\r\n";
    // The line that follows is longer than any datagram can hold, so the socket refuses it with
    // "Message too long" and the output drops it.
    output.send(numberedSentence(1));
    output.send(tooLong);
    // Two refusals in a row make one spell of dropping, so only one Began notice is queued.
    output.send(tooLong);
    EXPECT_TRUE(notices.empty()) << "notices come from the event loop";
    loop.runPending();
    // The next datagram that goes out ends the spell, and its Ended notice carries the running
    // total of 2.
    output.send(numberedSentence(2));
    loop.runPending();

    EXPECT_EQ(listener.receive(2), (std::vector<std::string> { numberedSentence(1), numberedSentence(2) }));
    EXPECT_EQ(output.sentDatagrams(), 2u);
    EXPECT_EQ(output.droppedDatagrams(), 2u);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, Notice::Kind::Began);
    EXPECT_EQ(notices[1].kind, Notice::Kind::Ended);
    for (const auto& notice : notices) {
        EXPECT_EQ(notice.subject, "UDP " + listener.address());
        EXPECT_EQ(notice.state, "refused");
    }
    // Only the prefix is fixed, because the reason in parentheses comes from the system.
    EXPECT_EQ(notices[0].text.find("dropping datagrams ("), 0u) << notices[0].text;
    EXPECT_EQ(notices[1].text, "datagrams go out again (2 dropped so far)");
}

// Every other datagram refused (here: too long to be one) flips the output
// between dropping and sending with each sentence. Through the run's report
// that costs a line when it begins and then one a period with a count, and
// the count of dropped datagrams said is the true total.
TEST(UdpOutputTest, DroppingThatFlipsWithEverySentenceIsSaidOnceAPeriodThroughTheReport)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    FakeEventLoop loop;
    UdpOutput output(loop);
    FakeMessageSink sink;
    std::vector<FakeTimer*> timers;
    // The report owns each timer it makes; the test keeps raw pointers so it can fire them itself.
    NoticeReport report(sink, [&timers] {
        auto timer = std::make_unique<FakeTimer>();
        timers.push_back(timer.get());
        return timer;
    });
    output.onNotice = [&report](const Notice& notice) { report.report(notice); };
    ASSERT_TRUE(output.open(listener.address())) << output.lastError();

    const std::string tooLong = "$GPTXT," + std::string(70000, 'x') + "\r\n";
    std::vector<std::string> sent;
    // Each turn is refused once and sent once, so it begins and ends a spell: 100 of each by the
    // end.
    for (int n = 1; n <= 100; ++n) {
        output.send(tooLong);
        sent.push_back(numberedSentence(n));
        output.send(sent.back());
        loop.runPending();
    }
    ASSERT_EQ(output.droppedDatagrams(), 100u);
    const std::string prefix = "korvane: UDP " + listener.address() + ": ";
    // Only the first Began is written at once; the 99 that follow within the period are held back.
    ASSERT_EQ(sink.lines.size(), 1u) << ::testing::PrintToString(sink.lines);
    EXPECT_EQ(sink.lines[0], prefix + "dropping datagrams (Message too long)");

    ASSERT_EQ(timers.size(), 1u);
    // One firing sums the period up: 100 dropped in all, and refusal began 99 more times after the
    // first spell that was already said.
    timers[0]->fire();
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(
        sink.lines[1], prefix + "datagrams go out again (100 dropped so far) (refused began 99 times in the last 5 s)");
    // With nothing new since the last firing, the timer adds no line.
    timers[0]->fire();
    EXPECT_EQ(sink.lines.size(), 2u) << "nothing new, nothing said";

    // After a quiet period the next spell is said at once.
    output.send(tooLong);
    // This spell follows a quiet period, so it is written at once as the third line.
    loop.runPending();
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[2], prefix + "dropping datagrams (Message too long)");
    // The refused lines never arrive, so the listener sees exactly the 100 numbered sentences in
    // order.
    EXPECT_EQ(listener.receive(sent.size()), sent) << "what could go went, whole and in order";
}

TEST(UdpOutputTest, ABroadcastAddressWorksWhenNamed)
{
    // The loopback network's broadcast address: nothing leaves the machine.
    Listener listener("127.255.255.255");
    if (!listener.bound())
        GTEST_SKIP() << "this system cannot bind 127.255.255.255";
    FakeEventLoop loop;
    UdpOutput output(loop);
    // The listener is bound to the loopback broadcast address itself, so a datagram sent there
    // reaches it.
    ASSERT_TRUE(output.open(listener.address("127.255.255.255"))) << output.lastError();
    output.send(numberedSentence(7));
    ASSERT_EQ(output.sentDatagrams(), 1u) << "dropped: " << output.droppedDatagrams();
    EXPECT_EQ(listener.receive(1), std::vector<std::string> { numberedSentence(7) });
}

TEST(UdpOutputTest, ClosedItTakesNothingAndOpenRefusesBadAddressesWithAReason)
{
    Listener listener("127.0.0.1");
    ASSERT_TRUE(listener.bound());
    FakeEventLoop loop;
    UdpOutput output(loop);
    int closed = 0;
    output.onClosed = [&] { ++closed; };
    // Sending before any open counts as neither sent nor dropped.
    output.send(numberedSentence(1));
    EXPECT_EQ(output.sentDatagrams() + output.droppedDatagrams(), 0u) << "closed, it takes nothing";

    // Each bad address is paired with a phrase its reason must contain.
    const std::pair<const char*, const char*> bad[] = {
        { "10111", "give the host as well as the port" },
        { "127.0.0.1:70000", "is not a port number" },
        { "localhost:10111", "give a numeric address" },
    };
    for (const auto& [text, why] : bad) {
        EXPECT_FALSE(output.open(text)) << text;
        EXPECT_NE(output.lastError().find(why), std::string::npos) << text << ": " << output.lastError();
        // Whoever says the reason names the output already.
        EXPECT_EQ(output.lastError().find("UDP"), std::string::npos) << output.lastError();
        EXPECT_FALSE(output.isOpen()) << text;
    }

    ASSERT_TRUE(output.open(listener.address()));
    // A second open on an open output fails with its own reason.
    EXPECT_FALSE(output.open(listener.address())) << "open already";
    EXPECT_EQ(output.lastError(), "already open");
    output.close();
    EXPECT_EQ(closed, 0) << "reported from the event loop, not inside close()";
    loop.runPending();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(output.isOpen());
    output.send(numberedSentence(2));
    // Closing an output already closed posts no second onClosed.
    output.close();
    loop.runPending();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(output.sentDatagrams(), 0u);
    // A short patience suffices, since nothing is expected to arrive.
    EXPECT_TRUE(listener.receive(1, 200).empty());
}

// Destinations of one run share a socket per address family; one of them
// closing leaves the socket to the others.
TEST(UdpOutputTest, DestinationsShareOneSocketAndOneClosingLeavesItToTheOthers)
{
    Listener first("127.0.0.1");
    Listener second("127.0.0.1");
    ASSERT_TRUE(first.bound() && second.bound());
    FakeEventLoop loop;
    // Both outputs take sockets from this one object, and both destinations are IPv4, so a single
    // socket serves them.
    auto sockets = std::make_shared<DatagramSockets>();
    UdpOutput a(loop, sockets);
    UdpOutput b(loop, sockets);
    ASSERT_TRUE(a.open(first.address())) << a.lastError();
    ASSERT_TRUE(b.open(second.address())) << b.lastError();
    EXPECT_EQ(sockets->count(), 1);

    // Once a is closed, b still sends through the shared socket, while a sends nothing.
    a.close();
    loop.runPending();
    b.send(numberedSentence(1));
    a.send(numberedSentence(2));
    EXPECT_EQ(second.receive(1), std::vector<std::string> { numberedSentence(1) });
    EXPECT_TRUE(first.receive(1, 200).empty()) << "closed, it sends nothing";
    EXPECT_EQ(sockets->count(), 1);
}

} // namespace
} // namespace korvane::platform
