/*
 * Checks that a transmission ends completely however it ends (device failure, a throwing onSent
 * callback, or quit) and how it holds output back when the port's reader falls behind, all driven
 * through TransmissionRig's fake port, timer, clock, files and message box. Each test calls send,
 * advances with tick, timer.fire or settle, and then checks that the port is closed, the timer
 * stopped and no file reader left open, how many messages were shown, lastEnd and how often
 * finished was counted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "tests/transmission/transmission_rig.h"
#include "transmission/line_guard.h"
#include "transmission/transmission_messages.h"

namespace korvane::testing {
namespace {

TEST(DeviceFailure, EndsTheTransmissionCleanlyWhereverItHappens)
{
    struct Case {
        const char* name;
        bool playback;
        int failOnWrite; // 0: the device goes away while waiting for the second tick
        // How many lines the port holds when the transmission has ended; the table gives the same
        // count as failOnWrite whenever a write fails.
        std::size_t linesBeforeFailure;
    };
    const Case cases[] = {
        { "simulation, while waiting", false, 0, 5 },
        { "simulation, first write of a cycle", false, 1, 1 },
        { "simulation, third write of a cycle", false, 3, 3 },
        { "playback, while waiting", true, 0, 1 },
        { "playback, on a write", true, 2, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransmissionRig rig;
        // Keeps the message open so the state can be checked while it shows; it is closed by hand
        // once the checks are done.
        rig.messages.autoDismiss = false;
        if (c.playback)
            rig.chooseFile("/logs/trip.nmea", "$GPGGA,1\n$GPGGA,2\n$GPGGA,3\n$GPGGA,4\n");
        rig.port.failOnWrite = c.failOnWrite;
        rig.tx.send();
        rig.tick();
        // With no failing write, the port reports its failure on its own after the first tick, and
        // nothing may be shown until settle lets the report through.
        if (c.failOnWrite == 0) {
            rig.port.fail("device unplugged");
            EXPECT_EQ(rig.messages.shown, 0) << "the line reports from the event loop";
            rig.settle();
        } else {
            // The second tick reaches the write numbered failOnWrite, which the fake port refuses.
            rig.tick();
        }

        // Everything is released at once, the message says what happened.
        EXPECT_EQ(rig.linesWritten().size(), c.linesBeforeFailure);
        EXPECT_FALSE(rig.port.isOpen());
        EXPECT_FALSE(rig.timer.isActive());
        EXPECT_EQ(rig.files.openReaders, 0);
        ASSERT_EQ(rig.messages.shown, 1);
        EXPECT_EQ(rig.messages.title, messages::deviceFailureTitle);
        // The text carries the port's reason: "write refused" when a write failed, the reason
        // passed to fail otherwise.
        EXPECT_NE(rig.messages.text.find(c.failOnWrite ? "write refused" : "device unplugged"), std::string::npos);
        EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::DeviceFailure);

        rig.messages.dismiss();
        rig.expectIdle();
        EXPECT_FALSE(rig.state.sendingActive);
        EXPECT_FALSE(rig.state.simulating);
        EXPECT_EQ(rig.finished, 1);
        // tick returns false here because the timer is stopped, so no further write can follow.
        EXPECT_FALSE(rig.tick());
        EXPECT_EQ(rig.linesWritten().size(), c.linesBeforeFailure) << "nothing more after the failure";
    }
}

// The end is already recorded by stop and a tick, so a failure the port reports afterwards adds no
// message, a second finished count or another end.
TEST(DeviceFailure, ReportedAfterTheEndChangesNothing)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tx.stop();
    rig.tick();
    rig.port.fail("late report");
    rig.settle();
    EXPECT_EQ(rig.messages.shown, 0);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
}

TEST(UnexpectedError, AThrowingPartEndsTheTransmissionWithoutEscaping)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/trip.nmea", "$GPGGA,1\n$GPGGA,2\n");
    // Every sentence handed out throws from the callback; tick must absorb it, report the
    // exception's text and end with UnexpectedError.
    rig.tx.onSent = [](const std::string&) { throw std::runtime_error("echo broke"); };
    rig.tx.send();
    EXPECT_NO_THROW(rig.tick());
    EXPECT_EQ(rig.messages.title, messages::unexpectedErrorTitle);
    EXPECT_NE(rig.messages.text.find("echo broke"), std::string::npos);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::UnexpectedError);
    rig.expectIdle();
    EXPECT_EQ(rig.finished, 1);
}

TEST(HoldBack, ALineThatFallsBehindGetsWholeCyclesOnlyAndTheWindowSaysSo)
{
    TransmissionRig rig;
    rig.tx.send();
    // One byte over cycleBacklogLimit waiting on the port makes the first cycle held back whole.
    rig.port.pending = cycleBacklogLimit + 1; // a cycle more could be cut at a close
    ASSERT_TRUE(rig.timer.fire());
    EXPECT_EQ(rig.port.written, "");
    EXPECT_TRUE(rig.state.lineOverloaded.get());
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.state.text1.get(), "") << "the log shows only what went out";
    // A held-back cycle is still read: five readings, with fix and motion data filled in as if it
    // had gone out.
    ASSERT_EQ(rig.readings.size(), 5u) << "held-back sentences are still read and reported";
    EXPECT_EQ(rig.readings[1].fix->time, "12:35:19");
    EXPECT_EQ(rig.readings[0].motion->speedKmh, 30);

    // Exactly at the limit the whole cycle goes out, past the limit.
    rig.port.pending = cycleBacklogLimit;
    ASSERT_TRUE(rig.timer.fire());
    EXPECT_EQ(typesOf(rig.linesWritten()), oneCycle);
    EXPECT_EQ(rig.linesWritten()[0], "$GPVTG,360.0,T,,M,16.2,N,30,K*7D");
    // Said steadily, not with every write: it stays until the line has kept
    // up for a few seconds.
    EXPECT_TRUE(rig.state.lineOverloaded.get());
    // The flag clears only after kClearAfter seconds of keeping up and a tick that looks again.
    rig.clock.advanceSeconds(static_cast<int>(OverloadRule::kClearAfter));
    ASSERT_TRUE(rig.tick());
    EXPECT_FALSE(rig.state.lineOverloaded.get());

    rig.tx.stop();
    rig.tick();
    EXPECT_FALSE(rig.state.lineOverloaded.get());
}

// The fake port never drains here; the clock moves one second every 100 fires, so the hold-back
// sees time pass while pending only grows.
TEST(HoldBack, AStalledReaderNeverMakesThePortHoldMoreThanALimitAndOneCycleOrLine)
{
    for (bool playback : { false, true }) {
        SCOPED_TRACE(playback ? "playback" : "simulation");
        TransmissionRig rig;
        if (playback) {
            std::string content;
            for (int i = 0; i < 2000; ++i)
                content += "$GPGGA,line " + std::to_string(i) + ",,,,,,,,,,,,,\r\n";
            rig.chooseFile("/logs/long.nmea", content);
        }
        rig.tx.send();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(rig.timer.fire()); // the line never takes anything
            if (i % 100 == 99)
                rig.clock.advanceSeconds(1);
        }
        // The allowance over each limit is one more cycle in simulation, or one more played line,
        // which is under 90 bytes here.
        EXPECT_LE(rig.port.pending, playback ? lineBacklogLimit + 90u : cycleBacklogLimit + 300u);
        // Nothing is ever read, so everything written is still pending.
        EXPECT_EQ(rig.port.written.size(), rig.port.pending);
        EXPECT_TRUE(rig.state.lineOverloaded.get());
        for (const auto& line : rig.linesWritten())
            EXPECT_EQ(line.find("<no CR LF>"), std::string::npos);
    }
}

TEST(Quit, MidTransmissionClosesEverythingQuietly)
{
    for (bool playback : { false, true }) {
        SCOPED_TRACE(playback ? "playback" : "simulation");
        TransmissionRig rig;
        if (playback)
            rig.chooseFile("/logs/trip.nmea", "$GPGGA,1\n$GPGGA,2\n$GPGGA,3\n");
        rig.tx.send();
        rig.tick();
        // Quit must close the port exactly once, stop the timer, release readers and show no
        // message, and it never counts as finished.
        rig.tx.quit();
        EXPECT_TRUE(rig.state.command2Visible.get());
        EXPECT_FALSE(rig.state.command4Visible.get());
        EXPECT_FALSE(rig.port.isOpen());
        EXPECT_EQ(rig.port.closeCalls, 1);
        EXPECT_FALSE(rig.timer.isActive());
        EXPECT_EQ(rig.files.openReaders, 0);
        EXPECT_EQ(rig.messages.shown, 0);
        EXPECT_EQ(rig.finished, 0);
        // A second quit must not close the port again.
        rig.tx.quit();
        EXPECT_EQ(rig.port.closeCalls, 1);
        EXPECT_FALSE(rig.tick());
        rig.settle();
        EXPECT_EQ(rig.finished, 0) << "not even once the line has closed";
    }
}

TEST(Quit, FromInsideACycleStopsTheRestOfIt)
{
    TransmissionRig rig;
    // The first call pushes "x", so the second call sees one entry and quits: two lines go out and
    // the rest of the cycle is dropped.
    rig.tx.onSent = [&](const std::string&) {
        if (rig.sent.size() == 1)
            rig.tx.quit();
        rig.sent.push_back("x");
    };
    rig.tx.send();
    rig.tick();
    EXPECT_EQ(rig.linesWritten().size(), 2u);
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_FALSE(rig.timer.isActive());
    EXPECT_TRUE(rig.state.command2Visible.get());
    EXPECT_FALSE(rig.state.command4Visible.get());
    rig.settle();
    EXPECT_EQ(rig.finished, 0) << "a quit, not an end";
}

TEST(Quit, WhileTheErrorMessageIsShownItsClosingChangesNothing)
{
    TransmissionRig rig;
    rig.messages.autoDismiss = false;
    rig.state.text4.set("abc");
    rig.tx.send();
    // Quit with the message box left open; closing the box afterwards must not count as finished.
    rig.tx.quit();
    EXPECT_TRUE(rig.state.command2Visible.get());
    EXPECT_FALSE(rig.state.command4Visible.get());
    rig.messages.dismiss();
    EXPECT_EQ(rig.finished, 0);
}

TEST(Lifetime, AMessageClosedAfterTheTransmissionIsGoneTouchesNothing)
{
    // The message box outlives the rig and the transmission so it can be closed after both are
    // destroyed.
    platform::FakeMessageBox messages;
    messages.autoDismiss = false;
    {
        TransmissionRig rig;
        // Opening /dev/ttyS0 fails, so send leaves a message showing.
        rig.port.missingDevices = { "/dev/ttyS0" };
        Transmission tx(rig.state,
            { rig.port, rig.timer, rig.clock, rig.random, rig.files, messages, rig.dialog,
                [](int) { return std::string("/dev/ttyS0"); } });
        tx.send();
        ASSERT_TRUE(messages.isShowing());
    }
    // Dismissing now must not reach the destroyed transmission.
    EXPECT_TRUE(messages.dismiss());
}

} // namespace
} // namespace korvane::testing
