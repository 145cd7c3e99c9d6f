// The window must stay responsive while a transmission ends at 4800 baud:
// the port drains what is pending from the event loop, never in a blocking
// wait. A heartbeat timer on the event loop shows any such wait as a gap.
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// How long the event loop was held up at most. A second thread ticks beside
// the heartbeat: where it was held up too, the machine was busy (other
// builds and tests run beside this one), not the loop, so that part of a
// gap does not count.
class BlockWatch {
public:
    BlockWatch()
        : control_([this] {
            while (!stop_) {
                {
                    std::lock_guard lock(mutex_);
                    controlTicks_.push_back(Clock::now());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] { loopTicks_.push_back(Clock::now()); });
        heartbeat_.start(5);
    }
    ~BlockWatch() { finish(); }

    // Counts only from here on.
    void restart()
    {
        loopTicks_.clear();
        loopTicks_.push_back(Clock::now());
    }

    Clock::duration longestBlock()
    {
        finish();
        Clock::duration longest {};
        for (std::size_t i = 1; i < loopTicks_.size(); ++i) {
            const auto from = loopTicks_[i - 1];
            const auto to = loopTicks_[i];
            longest = std::max(longest, (to - from) - longestControlGap(from, to));
        }
        return longest;
    }

private:
    void finish()
    {
        heartbeat_.stop();
        stop_ = true;
        if (control_.joinable())
            control_.join();
    }

    // The control thread's longest gap within [from, to].
    Clock::duration longestControlGap(Clock::time_point from, Clock::time_point to) const
    {
        Clock::duration longest {};
        for (std::size_t i = 1; i < controlTicks_.size(); ++i) {
            const auto a = std::max(controlTicks_[i - 1], from);
            const auto b = std::min(controlTicks_[i], to);
            if (b > a)
                longest = std::max(longest, b - a);
        }
        return longest;
    }

    QTimer heartbeat_;
    std::vector<Clock::time_point> loopTicks_;
    std::mutex mutex_;
    std::vector<Clock::time_point> controlTicks_;
    std::atomic<bool> stop_ { false };
    std::thread control_;
};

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

        BlockWatch watch;
        bool sawDraining = false;
        QTimer drainWatch;
        QObject::connect(&drainWatch, &QTimer::timeout, [&] { sawDraining = sawDraining || port.isDraining(); });
        drainWatch.start(5);

        // The line is stopped (as a receiver's flow control would stop it)
        // before anything goes out, so what is sent still waits in the port
        // at the end, however late this thread gets to look.
        ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);
        transmission.send();
        ASSERT_TRUE(platform::testing::waitFor([&] { return sent > 0; }));
        bool quitDone = false;
        watch.restart();
        ending.end(transmission, quitDone);
        const bool quitting = std::string(ending.name) == "Quit";
        EXPECT_TRUE(
            platform::testing::waitFor([&] { return (quitting ? quitDone : finished == 1) && !port.isDraining(); }));
        QTest::qWait(20);
        drainWatch.stop();
        const auto longestBlock = watch.longestBlock();

        EXPECT_TRUE(sawDraining) << "the port had nothing left to drain: the case shows nothing";
        // A close that waited for the stopped line would hold the loop for
        // the whole close deadline (over a second); a busy machine under the
        // sanitizers still shows gaps of some tens of milliseconds that the
        // control thread does not always see.
        EXPECT_LT(longestBlock, std::chrono::milliseconds(250))
            << std::chrono::duration_cast<std::chrono::milliseconds>(longestBlock).count() << " ms";
        EXPECT_FALSE(port.isOpen());
    }
}

} // namespace
} // namespace korvane
