#include "platform/qt/qt_serial_port.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>
#include <thread>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using testing::numberedSentence;
using testing::PtyPair;
using testing::readOnThisThread;
using testing::readWhileRunning;
using testing::TempDir;

TEST(QtSerialPortTest, SendsExactBytesInOrderOnALineSetTo4800N81)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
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
    EXPECT_EQ(port.pendingBytes(), 0u);
    EXPECT_EQ(port.refusedWrites(), 0u);
}

TEST(QtSerialPortTest, CloseWritesOutEverythingQueuedBeforeClosing)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));

    std::string expected;
    for (int i = 0; expected.size() + 100 < QtSerialPort::kQueueCap; ++i) {
        expected += numberedSentence(i);
        port.write(numberedSentence(i));
    }
    // Nothing has run the event loop yet, so the bytes still wait in the port.
    ASSERT_GT(port.pendingBytes(), 0u);

    std::string received;
    std::thread reader([&] { received = readOnThisThread(pty.master(), expected.size(), std::chrono::seconds(5)); });
    port.close();
    reader.join();

    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(received == expected) << testing::firstDifference(received, expected);
}

// The far end vanishes (a USB adapter pulled, the consumer's terminal
// closed), both while sentences flow and while the port is idle.
class QtSerialPortVanishTest : public ::testing::TestWithParam<bool> { };

TEST_P(QtSerialPortVanishTest, ClosesAndReportsOnceWithoutHanging)
{
    const bool writing = GetParam();
    PtyPair pty;
    auto port = std::make_unique<QtSerialPort>();
    ASSERT_TRUE(port->open(pty.slavePath()));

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
    EXPECT_NE(reason.find(pty.slavePath()), std::string::npos) << reason;
    EXPECT_EQ(port, nullptr);
}

INSTANTIATE_TEST_SUITE_P(WritingOrIdle, QtSerialPortVanishTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Writing" : "Idle"; });

TEST(QtSerialPortTest, SurvivesWritesAndCloseAfterTheDeviceFailed)
{
    PtyPair pty;
    QtSerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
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
    const std::string notTerminals[] = {
        dir.file("no-such-device"),
        dir.path().string(), // a directory
        dir.file("capture.nmea"), // a regular file
        "/dev/null", // a character device that is no terminal
    };
    for (const auto& device : notTerminals) {
        SCOPED_TRACE(device);
        QtSerialPort port;
        int failures = 0;
        port.onFailure = [&](const std::string&) { ++failures; };
        EXPECT_FALSE(port.open(device));
        EXPECT_FALSE(port.isOpen());
        port.write("$GPGGA\r\n");
        EXPECT_EQ(port.pendingBytes(), 0u);
        port.close();
        QTest::qWait(10);
        EXPECT_EQ(failures, 0);
    }
    EXPECT_EQ(testing::readFile(dir.file("capture.nmea")), "$GPGGA\r\n");
}

TEST(QtSerialPortTest, AReaderThatStopsTakingDataEndsInAStallWithBoundedQueue)
{
    PtyPair pty; // the master is never read
    QtSerialPort port;
    port.setStallTimeout(std::chrono::milliseconds(300));
    ASSERT_TRUE(port.open(pty.slavePath()));
    int failures = 0;
    std::string reason;
    port.onFailure = [&](const std::string& why) {
        ++failures;
        reason = why;
    };

    const std::string chunk(512, 'x');
    std::size_t mostPending = 0;
    for (int i = 0; i < 20000 && failures == 0; ++i) {
        // Offer more than the queue takes each time, so that it is full long
        // before the stall is noticed, however slowly this loop runs.
        for (int k = 0; k < 64 && port.isOpen(); ++k) {
            port.write(chunk);
            mostPending = std::max(mostPending, port.pendingBytes());
        }
        QTest::qWait(1);
    }

    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(reason.empty());
    EXPECT_GT(port.refusedWrites(), 0u);
    EXPECT_EQ(port.refusedBytes(), port.refusedWrites() * chunk.size());
    EXPECT_GE(mostPending, QtSerialPort::kQueueCap);
    EXPECT_LE(mostPending, QtSerialPort::kQueueCap + chunk.size());
}

TEST(QtSerialPortTest, ASlowButSteadyReaderIsNoStall)
{
    PtyPair pty;
    QtSerialPort port;
    port.setStallTimeout(std::chrono::milliseconds(500));
    ASSERT_TRUE(port.open(pty.slavePath()));
    int failures = 0;
    port.onFailure = [&](const std::string&) { ++failures; };

    std::atomic<bool> reading { true };
    std::thread reader([&] {
        char sip[512];
        while (reading) {
            [[maybe_unused]] auto n = ::read(pty.master(), sip, sizeof sip);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Keep the queue full for several stall timeouts.
    const std::string chunk(512, 'x');
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (std::chrono::steady_clock::now() < until && failures == 0) {
        while (port.isOpen() && port.pendingBytes() < QtSerialPort::kQueueCap)
            port.write(chunk);
        QTest::qWait(5);
    }
    const bool stillOpen = port.isOpen();
    port.close();
    reading = false;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(stillOpen);
}

} // namespace
} // namespace korvane::platform
