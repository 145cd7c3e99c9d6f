// The window must stay responsive while a transmission ends at 4800 baud:
// the port drains what is pending from the event loop, never in a blocking
// wait. A heartbeat timer on the event loop shows any such wait as a gap.
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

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

using Clock = std::chrono::steady_clock;

// How a transmission ends, with sentences still waiting for the line.
struct Ending {
    const char* name;
    const char* file; // played back, or simulated when empty
    std::function<void(Transmission&, bool& quitDone)> end;
};

const Ending endings[] = {
    { "Stop", "", [](Transmission& t, bool&) { t.stop(); } },
    { "end of file",
        "$GPGGA,1*00\r\n$GPGGA,2*00\r\n$GPGGA,3*00\r\n$GPGGA,4*00\r\n$GPGGA,5*00\r\n$GPGGA,6*00\r\n$GPGGA,7*00\r\n$"
        "GPGGA,8*00\r\n",
        [](Transmission&, bool&) {} },
    { "Quit", "", [](Transmission& t, bool& quitDone) { t.quit([&quitDone] { quitDone = true; }); } },
};

TEST(TransmissionResponsivenessTest, TheEventLoopIsNeverBlockedAroundStopEndOfFileAndQuit)
{
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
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
        transmission.setDeviceOverride(pty.slavePath());
        int finished = 0;
        int sent = 0;
        transmission.onFinished = [&] { ++finished; };
        transmission.onSent = [&](const std::string&) { ++sent; };
        state.text5.set("100");
        if (*ending.file) {
            files.contents["trip.nmea"] = ending.file;
            state.nmeaFilePath = "trip.nmea";
        }

        auto last = Clock::now();
        Clock::duration longestGap {};
        bool sawDraining = false;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longestGap = std::max(longestGap, now - last);
            last = now;
            sawDraining = sawDraining || port.isDraining();
        });
        heartbeat.start(5);

        transmission.send();
        ASSERT_TRUE(platform::testing::waitFor([&] { return sent > 0; }));
        // The line stops (as a receiver's flow control would stop it), so
        // what is sent from here on still waits in the port at the end.
        ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);
        const int sentBefore = sent;
        ASSERT_TRUE(platform::testing::waitFor([&] { return sent > sentBefore; }));
        bool quitDone = false;
        last = Clock::now();
        longestGap = {};
        ending.end(transmission, quitDone);
        const bool quitting = std::string(ending.name) == "Quit";
        EXPECT_TRUE(
            platform::testing::waitFor([&] { return (quitting ? quitDone : finished == 1) && !port.isDraining(); }));
        QTest::qWait(20);
        heartbeat.stop();

        EXPECT_TRUE(sawDraining) << "the port had nothing left to drain: the case shows nothing";
        EXPECT_LT(longestGap, std::chrono::milliseconds(50))
            << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms";
        EXPECT_FALSE(port.isOpen());
    }
}

} // namespace
} // namespace korvane
