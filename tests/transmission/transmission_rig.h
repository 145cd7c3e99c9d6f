#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "nmea/sentence_reading.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "state/window_state.h"
#include "tests/support/lines.h"
#include "transmission/transmission.h"

namespace korvane::testing {

// A fake port whose `failOnWrite`-th write fails inside write() itself, as a
// real port may report a refused write before write() returns.
class SerialPortFailingOnWrite : public platform::FakeSerialPort {
public:
    using FakeSerialPort::FakeSerialPort;
    bool write(std::string_view bytes) override
    {
        const bool accepted = platform::FakeSerialPort::write(bytes);
        if (++writes == failOnWrite) {
            fail("write refused");
            return false;
        }
        return accepted;
    }
    int failOnWrite = 0; // 0: never
    int writes = 0;
};

// A timer that, once its tick has been handled, lets the event loop run what
// became due meanwhile, as the real loop does before anything else happens.
class LoopTimer : public platform::FakeTimer {
public:
    explicit LoopTimer(platform::FakeEventLoop& loop)
        : loop_(loop)
    {
    }
    bool fire()
    {
        const bool fired = FakeTimer::fire();
        loop_.runPending();
        return fired;
    }

private:
    platform::FakeEventLoop& loop_;
};

// A transmission over fakes, with the window state at its initial values.
struct TransmissionRig {
    platform::FakeEventLoop loop;
    WindowState state;
    SerialPortFailingOnWrite port { loop };
    LoopTimer timer { loop };
    platform::FakeClock clock; // 12:35:19 on 10 October 2004
    platform::ScriptedRandomSource random { { 0.25f, 0.5f, 0.75f } };
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    std::vector<int> portsAsked;
    nmea::SimulatedReceiver receiver; // at its default model
    Transmission tx { state,
        { port, timer, clock, random, files, messages, dialog,
            [this](int n) {
                portsAsked.push_back(n);
                return "/dev/ttyS" + std::to_string(n - 1);
            },
            {}, &receiver } };
    std::vector<std::string> sent; // from onSent
    std::vector<nmea::Reading> readings; // from onReading
    int finished = 0; // onFinished calls

    TransmissionRig()
    {
        tx.onSent = [this](const std::string& s) { sent.push_back(s); };
        tx.onReading = [this](const nmea::Reading& r) { readings.push_back(r); };
        tx.onFinished = [this] { ++finished; };
    }

    // The kinds of the readings reported so far.
    std::vector<nmea::SentenceKind> readingKinds() const
    {
        std::vector<nmea::SentenceKind> kinds;
        for (const auto& r : readings)
            kinds.push_back(r.kind);
        return kinds;
    }

    // The interval passes: the line takes what was pending, then the timer
    // ticks. False when no tick was due.
    bool tick()
    {
        port.drain();
        return timer.fire();
    }

    // Ticks until onFinished says the window is idle again (at most `limit`
    // ticks, and only while a tick is due).
    int tickUntilIdle(int limit = 100000)
    {
        const int finishedBefore = finished;
        int ticks = 0;
        while (finished == finishedBefore && ticks < limit && tick())
            ++ticks;
        return ticks;
    }

    // Runs what the line reported meanwhile (closed, failed).
    void settle() { loop.runPending(); }

    // A file for playback, chosen through "Datei laden".
    void chooseFile(const std::string& path, const std::string& content)
    {
        files.contents[path] = content;
        dialog.answer = path;
        tx.loadFile();
    }

    // What went on the line, split after each CR LF; a trailing piece without
    // CR LF is a fault and is returned as it is, so that comparisons fail.
    std::vector<std::string> linesWritten() const { return splitLines(port.written, LineEnds::CrLf); }

    // Once the loop has delivered what the line reported: onFinished raised
    // `finishedSoFar` times in all (none after a Quit), Send shown, Stop
    // hidden, nothing open or still draining, no message waiting.
    void expectIdle(int finishedSoFar = 1)
    {
        settle();
        EXPECT_EQ(finished, finishedSoFar);
        EXPECT_TRUE(state.command2Visible.get());
        EXPECT_FALSE(state.command4Visible.get());
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(port.isDraining());
        EXPECT_FALSE(timer.isActive());
        EXPECT_FALSE(messages.isShowing());
        EXPECT_EQ(files.openReaders, 0);
    }

    // Once the loop has delivered what the line reported: still sending, so
    // onFinished raised only `finishedSoFar` times, Stop shown, Send hidden,
    // the line open and the next tick due.
    void expectSending(int finishedSoFar = 0)
    {
        settle();
        EXPECT_EQ(finished, finishedSoFar);
        EXPECT_TRUE(state.command4Visible.get());
        EXPECT_FALSE(state.command2Visible.get());
        EXPECT_TRUE(port.isOpen());
        EXPECT_TRUE(timer.isActive());
    }
};

// The sentence type of a line: "$GPVTG,..." -> "$GPVTG".
inline std::string typeOf(const std::string& line)
{
    return line.substr(0, line.find(','));
}

inline std::vector<std::string> typesOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> types;
    for (const auto& l : lines)
        types.push_back(typeOf(l));
    return types;
}

inline const std::vector<std::string> oneCycle { "$GPVTG", "$GPGGA", "$GPRMC", "$GPGSV", "$GPGSA" };

} // namespace korvane::testing
