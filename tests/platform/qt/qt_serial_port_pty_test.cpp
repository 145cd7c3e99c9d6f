#include "platform/qt/qt_serial_port.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>
#include <thread>
#include <vector>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using testing::numberedSentence;
using testing::PtyPair;
using testing::readOnThisThread;
using testing::readWhileRunning;
using testing::TempDir;

bool openLine(SerialLine& line, const std::string& device)
{
    std::string reason;
    return line.open(device, reason);
}

TEST(QtSerialPortTest, SendsExactBytesInOrderOnALineSetTo4800N81)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    EXPECT_TRUE(port.isOpen());

    termios tio {};
    ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B4800));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // Any output processing would turn CR LF into something else.
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    std::string expected;
    for (int i = 0; i < 50; ++i) {
        const std::string sentence = numberedSentence(i);
        port.write(sentence);
        expected += sentence;
    }
    // A lone CR and LF and a NUL must pass unchanged as well.
    const std::string odd("\r\n\r\x00\n", 5);
    port.write(odd);
    expected += odd;

    const std::string received = readWhileRunning(pty.master(), expected.size());
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);
    EXPECT_EQ(port.refusedWrites(), 0u);
}

TEST(QtSerialPortTest, OpensTheDeviceAtTheSpeedItWasMadeFor)
{
    const std::pair<int, speed_t> speeds[] = { { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 },
        { 57600, B57600 }, { 115200, B115200 } };
    for (const auto& [baud, speed] : speeds) {
        PtyPair pty;
        QtSerialPort port(baud);
        ASSERT_TRUE(openLine(port, pty.slavePath())) << baud;
        termios tio {};
        ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), speed) << baud;
        EXPECT_EQ(::cfgetispeed(&tio), speed) << baud;
    }
}

// At 115200 baud a second of line is 11,520 bytes: what was written leaves
// the line model in about a tenth of a second, not the 4800-baud 2.4 s.
TEST(QtSerialPortTest, PendingFollowsTheLineAtItsOwnSpeed)
{
    PtyPair pty;
    QtSerialPort port(115200);
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    const std::string tenth(1152, 'x');
    ASSERT_TRUE(port.write(tenth));
    EXPECT_EQ(readWhileRunning(pty.master(), tenth.size()), tenth);
    EXPECT_TRUE(testing::waitFor([&] { return port.pendingBytes() == 0; }, std::chrono::milliseconds(1500)))
        << port.pendingBytes() << " still pending";
}

// A pseudo-terminal (or a null-modem program) takes bytes at once, but the
// consumer behind it reads a 4800-baud line: what that line could not have
// carried yet still counts as pending, and it leaves at 480 bytes a second.
TEST(QtSerialPortTest, PendingFollowsA4800BaudLineThoughTheDeviceTookEverything)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    const std::string second(480, 'x'); // one second of line time
    ASSERT_TRUE(port.write(second));
    const std::size_t atOnce = port.pendingBytes();
    EXPECT_EQ(readWhileRunning(pty.master(), second.size()), second);
    EXPECT_LE(atOnce, second.size());
    // Only if this thread was held up for a third of a second could it be less.
    EXPECT_GE(atOnce, second.size() * 2 / 3);
    // The device holds nothing any more, yet the line has not carried it all.
    QTest::qWait(250);
    const std::size_t later = port.pendingBytes();
    EXPECT_GT(later, 0u);
    EXPECT_LT(later, atOnce);
    EXPECT_TRUE(testing::waitFor([&] { return port.pendingBytes() == 0; }));
    // A new open starts with an empty line.
    ASSERT_TRUE(port.write(second));
    port.close();
    EXPECT_TRUE(testing::waitFor([&] { return !port.isDraining(); }));
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    EXPECT_EQ(port.pendingBytes(), 0u);
}

TEST(QtSerialPortTest, CloseWritesOutEverythingQueuedBeforeClosing)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));

    std::string expected;
    for (int i = 0; expected.size() + 100 < QtSerialPort::kQueueCap; ++i) {
        expected += numberedSentence(i);
        port.write(numberedSentence(i));
    }
    // Nothing has run the event loop yet, so the bytes still wait in the port.
    ASSERT_GT(port.pendingBytes(), 0u);

    int closed = 0;
    port.onClosed = [&] { ++closed; };
    std::string received;
    std::thread reader([&] { received = readOnThisThread(pty.master(), expected.size(), std::chrono::seconds(5)); });
    port.close();
    // Closing waits in the event loop, not in close().
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write(numberedSentence(0)));
    EXPECT_TRUE(testing::waitFor([&] { return closed > 0; }));
    reader.join();

    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);
}

// A consumer that never reads cannot hold the close up: the port closes at
// its deadline, and close() itself returns at once all the same.
TEST(QtSerialPortTest, CloseGivesUpAtItsDeadlineWhenNobodyReads)
{
    PtyPair pty; // the master is never read
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    for (int i = 0; port.pendingBytes() < QtSerialPort::kQueueCap; ++i)
        ASSERT_TRUE(port.write(numberedSentence(i)));
    QTest::qWait(50); // the terminal fills up and stops taking bytes
    int closed = 0;
    port.onClosed = [&] { ++closed; };
    const auto before = std::chrono::steady_clock::now();
    port.close();
    const auto inClose = std::chrono::steady_clock::now() - before;
    // A close that waited for the full terminal would block until the close
    // deadline (1250 ms); 500 ms leaves room for a busy machine.
    EXPECT_LT(inClose, std::chrono::milliseconds(500));
    EXPECT_TRUE(testing::waitFor([&] { return closed > 0; }));
    QTest::qWait(50);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(port.isDraining());
    // Nothing is left open: the next transmission opens the device afresh.
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    EXPECT_TRUE(port.isOpen());
}

// Send right after Stop: opening the same device while the close drains
// carries on with nothing lost; another device ends the old close at once.
TEST(QtSerialPortTest, OpeningWhileACloseDrainsEndsThatClose)
{
    PtyPair pty;
    QtSerialPort port;
    int closed = 0;
    port.onClosed = [&] { ++closed; };
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(port.write(numberedSentence(i)));
        expected += numberedSentence(i);
    }
    port.close();
    ASSERT_TRUE(port.isDraining());
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    EXPECT_EQ(closed, 0) << "onClosed comes from the event loop, not from inside open()";
    EXPECT_TRUE(testing::waitFor([&] { return closed == 1; }));
    EXPECT_TRUE(port.isOpen());
    ASSERT_TRUE(port.write(numberedSentence(100)));
    expected += numberedSentence(100);
    const std::string received = readWhileRunning(pty.master(), expected.size());
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);

    PtyPair other;
    ASSERT_TRUE(port.write(numberedSentence(101)));
    port.close();
    ASSERT_TRUE(openLine(port, other.slavePath()));
    EXPECT_TRUE(testing::waitFor([&] { return closed == 2; }));
    EXPECT_FALSE(port.isDraining());
    ASSERT_TRUE(port.write(numberedSentence(102)));
    EXPECT_EQ(readWhileRunning(other.master(), numberedSentence(102).size()), numberedSentence(102));
}

// The far end vanishes (a USB adapter pulled, the consumer's terminal
// closed), both while sentences flow and while the port is idle.
class QtSerialPortVanishTest : public ::testing::TestWithParam<bool> { };

TEST_P(QtSerialPortVanishTest, ClosesAndReportsOnceWithoutHanging)
{
    const bool writing = GetParam();
    PtyPair pty;
    auto port = std::make_unique<QtSerialPort>();
    ASSERT_TRUE(openLine(*port, pty.slavePath()));

    int failures = 0;
    bool openDuringReport = true;
    std::string reason;
    port->onFailure = [&](const std::string& why) {
        ++failures;
        reason = why;
        openDuringReport = port->isOpen();
        // The owner may tear the port down right in its handler.
        port.reset();
    };

    if (writing) {
        port->write(numberedSentence(0));
        readWhileRunning(pty.master(), numberedSentence(0).size());
    }
    pty.closeMaster();
    for (int i = 1; i < 2000 && failures == 0; ++i) {
        if (writing && port)
            port->write(numberedSentence(i));
        QTest::qWait(2);
    }
    QTest::qWait(50);

    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(openDuringReport);
    // The reason is for a person at a terminal, after the device's name:
    // "korvane: /dev/pts/7: sending failed: the device has gone (...)".
    EXPECT_TRUE(reason.rfind("the device has gone", 0) == 0 || reason.rfind("cannot write: ", 0) == 0) << reason;
    EXPECT_EQ(reason.find(pty.slavePath()), std::string::npos) << "the device is named once, before: " << reason;
    EXPECT_EQ(port, nullptr);
}

INSTANTIATE_TEST_SUITE_P(WritingOrIdle, QtSerialPortVanishTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Writing" : "Idle"; });

TEST(QtSerialPortTest, SurvivesWritesAndCloseAfterTheDeviceFailed)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    int failures = 0;
    port.onFailure = [&](const std::string&) { ++failures; };

    pty.closeMaster();
    EXPECT_TRUE(testing::waitFor([&] { return failures == 1; }));
    EXPECT_FALSE(port.isOpen());
    port.write(numberedSentence(1));
    EXPECT_EQ(port.pendingBytes(), 0u);
    port.close();
    QTest::qWait(20);
    EXPECT_EQ(failures, 1);
}

TEST(QtSerialPortTest, OpeningAnythingButASerialDeviceFailsCleanly)
{
    TempDir dir;
    testing::writeFile(dir.file("capture.nmea"), "$GPGGA\r\n");
    // The reason is the system's own text, bare, for "DEVICE: REASON".
    const std::pair<std::string, std::string> notTerminals[] = {
        { dir.file("no-such-device"), "No such file or directory" }, { dir.path().string(), "Is a directory" },
        { dir.file("capture.nmea"), "Inappropriate ioctl for device" }, // a regular file
        { "/dev/null", "" }, // a character device that is no terminal: whatever the system says
    };
    for (const auto& [device, expectedReason] : notTerminals) {
        SCOPED_TRACE(device);
        QtSerialPort port;
        int failures = 0;
        port.onFailure = [&](const std::string&) { ++failures; };
        std::string reason;
        EXPECT_FALSE(port.open(device, reason));
        if (expectedReason.empty())
            EXPECT_FALSE(reason.empty());
        else
            EXPECT_EQ(reason, expectedReason);
        EXPECT_EQ(reason.find(device), std::string::npos) << "bare: the message names the device";
        EXPECT_FALSE(port.isOpen());
        port.write("$GPGGA\r\n");
        EXPECT_EQ(port.pendingBytes(), 0u);
        port.close();
        QTest::qWait(10);
        EXPECT_EQ(failures, 0);
    }
    EXPECT_EQ(testing::readFile(dir.file("capture.nmea")), "$GPGGA\r\n");
}

TEST(QtSerialPortTest, ADeviceAnotherPortHoldsIsBusyInTheSystemsWords)
{
    PtyPair pty;
    QtSerialPort first;
    ASSERT_TRUE(openLine(first, pty.slavePath()));
    QtSerialPort second;
    std::string reason;
    EXPECT_FALSE(second.open(pty.slavePath(), reason));
    EXPECT_EQ(reason, "Device or resource busy");
    EXPECT_TRUE(first.isOpen());
}

// A reader that stops reading (a consumer in a debugger, a null-modem pair
// nobody reads) is an overloaded line: the port stays open, what waits stays
// bounded, refusals are whole writes, and when the reader reads again it gets
// whole sentences in order.
TEST(QtSerialPortTest, AReaderThatStopsReadingIsAnOverloadedLineNotAFailure)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(openLine(port, pty.slavePath()));
    int failures = 0;
    port.onFailure = [&](const std::string&) { ++failures; };

    std::vector<int> accepted;
    std::size_t mostPending = 0;
    int n = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        for (int k = 0; k < 64; ++k, ++n) {
            if (port.write(numberedSentence(n)))
                accepted.push_back(n);
            mostPending = std::max(mostPending, port.pendingBytes());
        }
        QTest::qWait(5);
    }
    const std::size_t sentenceSize = numberedSentence(0).size();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(port.isOpen());
    EXPECT_GT(port.refusedWrites(), 0u);
    EXPECT_EQ(port.refusedBytes(), port.refusedWrites() * sentenceSize);
    EXPECT_EQ(port.refusedWrites() + accepted.size(), static_cast<std::size_t>(n));
    EXPECT_GE(mostPending, QtSerialPort::kQueueCap);
    // Our queue and what QSerialPort took from it, each at most one write
    // past the cap.
    EXPECT_LE(mostPending, 2 * (QtSerialPort::kQueueCap + sentenceSize));

    std::string expected;
    for (int i : accepted)
        expected += numberedSentence(i);
    const std::string received = readWhileRunning(pty.master(), expected.size());
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace korvane::platform
