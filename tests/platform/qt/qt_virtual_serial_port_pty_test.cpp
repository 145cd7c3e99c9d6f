#include "platform/qt/qt_virtual_serial_port.h"

#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <termios.h>
#include <thread>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::numberedSentence;
using testing::readFile;
using testing::readOnThisThread;
using testing::readWhileRunning;
using testing::TempDir;

// The device name means nothing to the virtual port.
bool openLine(SerialLine& line)
{
    std::string reason;
    return line.open("any name", reason);
}

// A consumer of the terminal, as gpsd or a chart plotter would open it.
class Consumer {
public:
    explicit Consumer(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~Consumer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::unique_ptr<VirtualSerialPort> makePort(const std::string& link = {})
{
    auto made = VirtualSerialPort::create(link);
    EXPECT_TRUE(made.error.empty()) << made.error;
    return std::move(made.port);
}

TEST(VirtualSerialPortTest, AConsumerOfTheSlaveGetsExactBytesOnARawLine)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->slavePath().rfind("/dev/pts/", 0), 0u) << port->slavePath();
    EXPECT_FALSE(port->isOpen());
    ASSERT_TRUE(openLine(*port));

    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);
    termios tio {};
    ASSERT_EQ(::tcgetattr(consumer.fd(), &tio), 0);
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B4800));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    // Input processing would turn CR into LF or echo our sentences back.
    EXPECT_EQ(tio.c_iflag & (ICRNL | IGNCR | INLCR), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

    std::string expected;
    for (int i = 0; i < 40; ++i) {
        port->write(numberedSentence(i));
        expected += numberedSentence(i);
    }
    const std::string odd("\r\r\n\x00\n", 5);
    port->write(odd);
    expected += odd;
    // Until the consumer reads, everything counts as pending.
    EXPECT_TRUE(testing::waitFor([&] { return port->pendingBytes() == expected.size(); }))
        << port->pendingBytes() << " pending of " << expected.size();

    const std::string received = readWhileRunning(consumer.fd(), expected.size());
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);
    EXPECT_EQ(port->pendingBytes(), 0u);
}

TEST(VirtualSerialPortTest, TheTerminalRunsAtTheSpeedAskedFor)
{
    const std::pair<int, speed_t> speeds[] = { { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 },
        { 57600, B57600 }, { 115200, B115200 } };
    for (const auto& [baud, speed] : speeds) {
        auto made = VirtualSerialPort::create({}, baud);
        ASSERT_TRUE(made.port) << made.error;
        Consumer consumer(made.port->slavePath());
        termios tio {};
        ASSERT_EQ(::tcgetattr(consumer.fd(), &tio), 0);
        EXPECT_EQ(::cfgetispeed(&tio), speed) << baud;
        EXPECT_EQ(::cfgetospeed(&tio), speed) << baud;
    }
}

// Each consumer that opens the terminal where none had it open is raised,
// from the loop, once it has had a moment to set the terminal up; the port
// need not be open for it, so that a run can wait for one before it sends.
TEST(VirtualSerialPortTest, AConsumerOpeningTheTerminalIsRaisedOnceEachTime)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    int arrivals = 0;
    port->onConsumerArrived = [&] { ++arrivals; };
    EXPECT_FALSE(port->consumerPresent());
    QTest::qWait(400);
    EXPECT_EQ(arrivals, 0) << "nobody has opened it";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        {
            Consumer consumer(port->slavePath());
            ASSERT_GE(consumer.fd(), 0);
            EXPECT_TRUE(port->consumerPresent());
            EXPECT_EQ(arrivals, round - 1) << "never from inside the consumer's open";
            EXPECT_TRUE(testing::waitFor([&] { return arrivals == round; }));
            // Another program opening it alongside is no new arrival.
            Consumer second(port->slavePath());
            QTest::qWait(400);
            EXPECT_EQ(arrivals, round);
        }
        EXPECT_TRUE(testing::waitFor([&] { return !port->consumerPresent(); }));
        QTest::qWait(400);
    }
    EXPECT_EQ(arrivals, 2);
}

// A consumer that sets the terminal up, tries other speeds and empties its
// input at each change (as gpsd does while it probes) is raised only once
// its settings have stayed put, so the first sentence written then reaches it.
TEST(VirtualSerialPortTest, AConsumerIsRaisedOnlyOnceItHasSettled)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(openLine(*port));
    int arrivals = 0;
    port->onConsumerArrived = [&] {
        ++arrivals;
        port->write(numberedSentence(1));
    };
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);
    for (speed_t speed : { B9600, B4800, B19200, B4800 }) {
        QTest::qWait(500);
        EXPECT_EQ(arrivals, 0) << "raised while the consumer still sets the terminal up";
        termios tio {};
        ASSERT_EQ(::tcgetattr(consumer.fd(), &tio), 0);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ASSERT_EQ(::tcsetattr(consumer.fd(), TCSANOW, &tio), 0);
        ::tcflush(consumer.fd(), TCIOFLUSH);
    }
    ASSERT_TRUE(testing::waitFor([&] { return arrivals == 1; }));
    EXPECT_EQ(readWhileRunning(consumer.fd(), numberedSentence(1).size()), numberedSentence(1));
}

// A consumer that stops reading: the backlog shows in pendingBytes(), the
// port refuses whole writes past its cap instead of growing, and every
// accepted sentence reaches the consumer once it reads again, even when the
// port is being closed at that moment.
TEST(VirtualSerialPortTest, AStalledConsumerShowsAsPendingBytesWithBoundedMemory)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(openLine(*port));
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);
    int failures = 0;
    port->onFailure = [&](const std::string&) { ++failures; };

    std::string accepted;
    std::size_t mostPending = 0;
    for (int written = 0; written < 100000 && port->refusedWrites() < 10; ++written) {
        if (port->write(numberedSentence(written)))
            accepted += numberedSentence(written);
        mostPending = std::max(mostPending, port->pendingBytes());
        if (written % 16 == 0)
            QTest::qWait(1);
    }
    const std::size_t sentenceSize = numberedSentence(0).size();
    EXPECT_EQ(port->refusedWrites(), 10u);
    EXPECT_EQ(port->refusedBytes(), 10 * sentenceSize);
    EXPECT_GE(mostPending, VirtualSerialPort::kBufferCap);
    // Our buffer plus the most a terminal's input queue shows as unread.
    EXPECT_LE(mostPending, VirtualSerialPort::kBufferCap + sentenceSize + 4096);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(failures, 0);

    int closed = 0;
    port->onClosed = [&] { ++closed; };
    std::string received;
    std::thread reader([&] { received = readOnThisThread(consumer.fd(), accepted.size(), std::chrono::seconds(5)); });
    port->close();
    EXPECT_TRUE(testing::waitFor([&] { return closed > 0; }));
    reader.join();

    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(received == accepted) << testing::firstDifference(received, accepted);
}

// Nobody has the terminal open: like a line with nothing plugged in, every
// write goes out and is lost, nothing is held back, and a consumer that
// comes later starts with fresh, whole sentences, even where the consumer
// before it left in the middle of one.
TEST(VirtualSerialPortTest, WithNoConsumerEverySentenceGoesOutAndTheNextConsumerStartsWhole)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(openLine(*port));
    // Far more than the terminal and our queue could keep.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(port->write(numberedSentence(i))) << i;
        ASSERT_EQ(port->pendingBytes(), 0u) << i;
    }
    EXPECT_EQ(port->refusedWrites(), 0u);

    std::string received;
    {
        Consumer first(port->slavePath());
        ASSERT_GE(first.fd(), 0);
        ASSERT_TRUE(port->write(numberedSentence(1)));
        ASSERT_TRUE(port->write(numberedSentence(2)));
        EXPECT_TRUE(testing::waitFor([&] { return port->pendingBytes() == 2 * numberedSentence(1).size(); }));
        // It reads part of the first sentence and goes away.
        char half[10];
        ASSERT_EQ(::read(first.fd(), half, sizeof half), static_cast<ssize_t>(sizeof half));
        received.assign(half, sizeof half);
    }
    EXPECT_EQ(received, numberedSentence(1).substr(0, 10));
    EXPECT_EQ(port->pendingBytes(), 0u);
    ASSERT_TRUE(port->write(numberedSentence(3)));

    Consumer second(port->slavePath());
    ASSERT_GE(second.fd(), 0);
    ASSERT_TRUE(port->write(numberedSentence(4)));
    EXPECT_EQ(readWhileRunning(second.fd(), numberedSentence(4).size()), numberedSentence(4));
    QTest::qWait(50);
    std::string more;
    testing::drainInto(second.fd(), more);
    EXPECT_EQ(more, "");
}

// A consumer that keeps reading, however slowly, loses nothing.
TEST(VirtualSerialPortTest, ASlowButReadingConsumerLosesNothing)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(openLine(*port));
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);

    std::string sent;
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        // Two sentences written for every one read: the backlog only grows.
        sent += numberedSentence(2 * n) + numberedSentence(2 * n + 1);
        port->write(numberedSentence(2 * n) + numberedSentence(2 * n + 1));
        port->pendingBytes();
        char chunk[64];
        const ssize_t got = ::read(consumer.fd(), chunk, numberedSentence(0).size());
        if (got > 0)
            received.append(chunk, static_cast<std::size_t>(got));
        QTest::qWait(20);
    }
    EXPECT_GT(port->pendingBytes(), 0u);
    EXPECT_TRUE(testing::waitFor([&] {
        testing::drainInto(consumer.fd(), received);
        return received.size() >= sent.size();
    }));
    EXPECT_TRUE(received == sent) << testing::firstDifference(received, sent);
}

// The last sentences of a transmission reach a reading consumer before the
// close finishes (after which the program may end and the terminal with it).
TEST(VirtualSerialPortTest, TheLastSentencesArriveBeforeTheCloseFinishesEveryTime)
{
    int complete = 0;
    const int runs = 20;
    for (int run = 0; run < runs; ++run) {
        auto port = makePort();
        ASSERT_TRUE(port);
        ASSERT_TRUE(openLine(*port));
        Consumer consumer(port->slavePath());
        ASSERT_GE(consumer.fd(), 0);
        std::string expected;
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(port->write(numberedSentence(i)));
            expected += numberedSentence(i);
        }
        std::atomic<bool> closed { false };
        port->onClosed = [&] { closed = true; };
        // A consumer that reads in small sips, a little behind.
        std::string received;
        std::thread reader([&] {
            char sip[40];
            while (received.size() < expected.size()) {
                const ssize_t n = ::read(consumer.fd(), sip, sizeof sip);
                if (n > 0)
                    received.append(sip, static_cast<std::size_t>(n));
                else if (closed)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        port->close();
        EXPECT_TRUE(testing::waitFor([&] { return closed.load(); }));
        port.reset(); // the terminal goes away, as when the program ends
        reader.join();
        if (received == expected)
            ++complete;
    }
    EXPECT_EQ(complete, runs);
}

// A consumer that has stopped reading cannot hold the close up for long; with
// no consumer the close is over at once.
TEST(VirtualSerialPortTest, CloseEndsAtItsDeadlineOrAtOnceWithNoConsumer)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    int closed = 0;
    port->onClosed = [&] { ++closed; };
    ASSERT_TRUE(openLine(*port));
    port->write(numberedSentence(1));
    port->close();
    EXPECT_EQ(closed, 0) << "onClosed comes from the event loop, not from inside close()";
    EXPECT_TRUE(testing::waitFor([&] { return closed == 1; }));

    ASSERT_TRUE(openLine(*port));
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);
    port->write(numberedSentence(2));
    const auto before = std::chrono::steady_clock::now();
    port->close();
    // A close that waited for the consumer to read would block until the close
    // deadline (1250 ms); 500 ms leaves room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_TRUE(port->isDraining());
    EXPECT_TRUE(testing::waitFor([&] { return closed == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(closed, 2);
    // What the consumer had not read is still there for it.
    EXPECT_EQ(readWhileRunning(consumer.fd(), numberedSentence(2).size()), numberedSentence(2));
}

TEST(VirtualSerialPortTest, CloseStopsWritingButTheTerminalLivesForTheNextOpen)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    int closed = 0;
    port->onClosed = [&] { ++closed; };
    ASSERT_TRUE(openLine(*port));
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);
    port->write(numberedSentence(1));
    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->write(numberedSentence(2)));
    EXPECT_EQ(port->refusedWrites(), 1u);

    // Opened again while the close still waits for the consumer: that wait
    // ends, and the next transmission follows the last one on the line.
    ASSERT_TRUE(openLine(*port));
    EXPECT_EQ(closed, 0) << "onClosed comes from the event loop, not from inside open()";
    EXPECT_FALSE(port->isDraining());
    EXPECT_TRUE(testing::waitFor([&] { return closed == 1; }));
    port->write(numberedSentence(3));
    const std::string expected = numberedSentence(1) + numberedSentence(3);
    EXPECT_EQ(readWhileRunning(consumer.fd(), expected.size()), expected);
}

TEST(VirtualSerialPortTest, WhatAConsumerSendsIsDiscardedSoItNeverBlocks)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(openLine(*port));
    Consumer consumer(port->slavePath());
    ASSERT_GE(consumer.fd(), 0);

    // Far more than a terminal buffers: only taken if the port keeps reading.
    const std::string probe(1024, '?');
    std::size_t sent = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < 512 * 1024 && std::chrono::steady_clock::now() < giveUp) {
        const ssize_t n = ::write(consumer.fd(), probe.data(), probe.size());
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else
            QTest::qWait(1);
    }
    EXPECT_GE(sent, 512u * 1024u);

    port->write(numberedSentence(7));
    EXPECT_EQ(readWhileRunning(consumer.fd(), numberedSentence(7).size()), numberedSentence(7));
}

// What may already be at the link's path, and whether it may be replaced.
struct LinkCase {
    const char* name;
    std::function<void(const std::string& link, const TempDir& dir)> prepare;
    bool replaced;
};

// The case's name stands for it in test listings.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class VirtualSerialPortLinkTest : public ::testing::TestWithParam<LinkCase> { };

TEST_P(VirtualSerialPortLinkTest, MakesItsLinkOnlyWhereNothingElseWouldBeLost)
{
    TempDir dir;
    const std::string link = dir.file("gps0");
    GetParam().prepare(link, dir);
    const auto before = fs::symlink_status(link).type();
    const std::string targetBefore = fs::is_symlink(fs::symlink_status(link)) ? fs::read_symlink(link).string() : "";
    const std::string contentBefore = fs::is_regular_file(fs::symlink_status(link)) ? readFile(link) : "";

    auto made = VirtualSerialPort::create(link);

    if (!GetParam().replaced) {
        EXPECT_EQ(made.port, nullptr);
        EXPECT_NE(made.error.find(link), std::string::npos) << made.error;
        EXPECT_EQ(fs::symlink_status(link).type(), before);
        if (fs::is_symlink(fs::symlink_status(link))) {
            EXPECT_EQ(fs::read_symlink(link).string(), targetBefore);
        }
        if (fs::is_regular_file(fs::symlink_status(link))) {
            EXPECT_EQ(readFile(link), contentBefore);
        }
        return;
    }
    ASSERT_TRUE(made.port) << made.error;
    EXPECT_EQ(made.port->linkPath(), link);
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link).string(), made.port->slavePath());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "stray files left";
    made.port.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(WhatIsThere, VirtualSerialPortLinkTest,
    ::testing::Values(LinkCase { "Nothing", [](const std::string&, const TempDir&) {}, true },
        LinkCase { "StaleTerminalLink",
            [](const std::string& link, const TempDir&) { fs::create_symlink("/dev/pts/4711", link); }, true },
        LinkCase { "RegularFile",
            [](const std::string& link, const TempDir&) { testing::writeFile(link, "keep me\n"); }, false },
        LinkCase { "LinkElsewhere",
            [](const std::string& link, const TempDir& dir) {
                testing::writeFile(dir.file("data"), "keep me\n");
                fs::create_symlink(dir.file("data"), link);
            },
            false },
        LinkCase { "Directory", [](const std::string& link, const TempDir&) { fs::create_directory(link); }, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualSerialPortTest, LeavesALinkAloneThatSomeoneElseHasReplaced)
{
    TempDir dir;
    const std::string link = dir.file("gps0");
    auto port = makePort(link);
    ASSERT_TRUE(port);
    fs::remove(link);
    testing::writeFile(link, "not ours\n");
    port.reset();
    EXPECT_EQ(readFile(link), "not ours\n");
}

} // namespace
} // namespace korvane::platform
