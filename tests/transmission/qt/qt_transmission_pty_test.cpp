// The transmission over the real parts: QtSerialPort on the slave side of a
// pseudo-terminal and the Qt pacing timer. What the far end reads must be
// exactly what was meant, and a far end that goes away must end the
// transmission cleanly.
#include <QTest>
#include <gtest/gtest.h>

#include "base/checksum.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_text_files.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_timer.h"
#include "tests/support/qt_test_support.h"
#include "transmission/transmission.h"

namespace korvane {
namespace {

using platform::testing::drainInto;

// Runs Transmission with a real QtSerialPort and QtTimer and fakes for the clock, random values,
// files and dialogs. SetUp points the device override at the pty slave, counts finished ends and
// sets a 20 ms interval; the tests read what arrives at the master end.
class TransmissionPtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transmission.setDeviceOverride(pty.slavePath());
        transmission.onFinished = [this] { ++finished; };
        state.text5.set("20");
    }

    // Polls for up to 10 s, each pass draining what the master holds into received before asking
    // done, and returns false if time runs out first.
    bool readUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                drainInto(pty.master(), received);
                return done();
            },
            10000);
    }

    platform::testing::PtyPair pty;
    WindowState state;
    platform::QtSerialPort port;
    platform::QtTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.25f, 0.5f, 0.75f } };
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    Transmission transmission { state,
        { port, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/null"); } } };
    std::string received;
    int finished = 0;
};

TEST_F(TransmissionPtyTest, StopSendsOneMoreWholeCycleAndLosesNothingAtTheEnd)
{
    std::string sentOnSent;
    // Each sent line is framed with text::framed, so the total can be compared byte for byte with
    // what the master read.
    transmission.onSent = [&](const std::string& s) { sentOnSent += text::framed(s); };
    transmission.send();
    transmission.stop(); // right after Send: one whole cycle still goes out
    ASSERT_TRUE(readUntil([&] { return finished == 1; }));
    // Bytes may still be in transit after the end is signalled; this waits for them, and the
    // equality below reports any shortfall.
    readUntil([&] { return received.size() >= sentOnSent.size(); });

    EXPECT_EQ(received, sentOnSent);
    // One whole cycle is five lines, the first of them the VTG.
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 5);
    EXPECT_EQ(received.substr(0, 34), "$GPVTG,360.0,T,,M,16.2,N,30,K*7D\r\n");
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(state.command2Visible);
    EXPECT_FALSE(state.command4Visible);
}

TEST_F(TransmissionPtyTest, PlaybackPutsEveryLineOnTheLineInOrderWithCrLf)
{
    // CRLF, a bare LF, an empty line and a last line without an end: each goes out ending in CRLF,
    // and the empty line is kept.
    files.contents["trip.nmea"] = "$GPGGA,1*00\r\nnot a sentence\n\n$GPRMC,last";
    state.nmeaFilePath = "trip.nmea";
    transmission.send();
    const std::string expected = "$GPGGA,1*00\r\nnot a sentence\r\n\r\n$GPRMC,last\r\n";
    ASSERT_TRUE(readUntil([&] { return finished == 1 && received.size() >= expected.size(); }));
    EXPECT_EQ(received, expected);
    EXPECT_EQ(files.openReaders, 0);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(TransmissionPtyTest, AFarEndThatGoesAwayEndsTheTransmissionWithAMessage)
{
    transmission.send();
    // At least 100 bytes read shows the transmission is under way before the master goes away.
    ASSERT_TRUE(readUntil([&] { return received.size() >= 100; }));
    pty.closeMaster();

    EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 10000));
    EXPECT_EQ(messages.shown, 1);
    EXPECT_EQ(messages.title, "Com-Port verloren?");
    // A lost far end is a DeviceFailure with "Com-Port verloren?"; the port ends closed and no
    // longer draining, and the window is back to idle.
    EXPECT_EQ(transmission.lastEnd(), TransmissionEnd::DeviceFailure);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.isDraining());
    EXPECT_TRUE(state.command2Visible);
    EXPECT_FALSE(state.command4Visible);
    EXPECT_FALSE(state.sendingActive);
}

} // namespace
} // namespace korvane
