// What the window shows in each phase, and the end of a transmission on a
// port that takes its time to close.
#include <gtest/gtest.h>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_phase.h"

namespace korvane::testing {
namespace {

// Checks showPhase alone on a bare WindowState, with no rig: each row gives a phase and whether it
// is a simulation, and the values the five window fields must hold afterwards.
TEST(TransmissionPhase, EachPhaseShowsItsButtonsAndFlags)
{
    using P = TransmissionPhase;
    struct Case {
        P phase;
        bool simulation;
        bool send, stop, sendingActive, simulating;
    };
    // Simulation changes only the simulating flag, and only in Running and Stopping: Running gives
    // simulating true in a simulation and false in a playback, so the other phases are listed
    // once, as simulations.
    const Case cases[] = {
        { P::Idle, true, true, false, false, false },
        { P::Running, true, false, true, true, true },
        { P::Running, false, false, true, true, false },
        { P::Stopping, true, false, false, false, true },
        { P::Stopping, false, false, false, false, false },
        { P::Closing, true, true, false, false, false },
        { P::Acknowledging, true, false, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            "phase " + std::to_string(static_cast<int>(c.phase)) + (c.simulation ? " simulation" : " playback"));
        WindowState state;
        // Each field starts as the opposite of what the row expects, and lineOverloaded starts
        // set, so a field that showPhase does not write fails its check below.
        state.command2Visible.set(!c.send);
        state.command4Visible.set(!c.stop);
        state.sendingActive = !c.sendingActive;
        state.simulating = !c.simulating;
        state.lineOverloaded.set(true);
        showPhase(state, c.phase, c.simulation);
        EXPECT_EQ(state.command2Visible.get(), c.send);
        EXPECT_EQ(state.command4Visible.get(), c.stop);
        EXPECT_EQ(state.sendingActive, c.sendingActive);
        EXPECT_EQ(state.simulating, c.simulating);
        // lineOverloaded is expected to survive only in Running and Stopping; every other phase
        // clears it.
        EXPECT_EQ(state.lineOverloaded.get(), c.phase == P::Running || c.phase == P::Stopping);
    }
}

// The port writes out what it holds before it reports that it has closed.
struct SlowCloseRig : TransmissionRig {
    // closeLater makes the fake port hold its close until finishClose is called, so the drain can
    // be observed.
    SlowCloseRig() { port.closeLater = true; }
};

TEST(SlowClose, QuitReportsClosedOnlyOnceThePortHasClosed)
{
    struct Case {
        const char* name;
        void (*before)(SlowCloseRig&);
        bool portOpenAtQuit;
    };
    // Each case runs after Send; the last one stops and ticks first, so the port is already
    // closing and no longer open when Quit arrives.
    const Case cases[] = {
        { "while running", [](SlowCloseRig& r) { r.tick(); }, true },
        { "while stopping", [](SlowCloseRig& r) { r.tx.stop(); }, true },
        { "while the last close drains",
            [](SlowCloseRig& r) {
                r.tx.stop();
                r.tick();
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlowCloseRig rig;
        rig.tx.send();
        c.before(rig);
        EXPECT_EQ(rig.port.isOpen(), c.portOpenAtQuit);
        int closed = 0;
        rig.tx.quit([&] { ++closed; });
        EXPECT_FALSE(rig.timer.isActive()) << "nothing more is sent";
        EXPECT_TRUE(rig.port.closing);
        EXPECT_EQ(closed, 0) << "the port still writes out what it holds";
        // This second Quit must not be answered early either, and once the port closes both
        // callbacks run, hence closed reaches 2.
        rig.tx.quit([&] { ++closed; }); // a second quit (SIGTERM after the close box)
        rig.settle();
        EXPECT_EQ(closed, 0);
        rig.port.finishClose();
        // The report reaches the transmission only when settle runs the event loop.
        EXPECT_EQ(closed, 0) << "the line reports from the event loop";
        rig.settle();
        EXPECT_EQ(closed, 2);
        EXPECT_TRUE(rig.state.command2Visible.get());
        EXPECT_FALSE(rig.state.command4Visible.get());
        EXPECT_FALSE(rig.port.isDraining());
        EXPECT_EQ(rig.finished, 0) << "quit raises no onFinished";
    }
    // A rig never sent has no port open, so Quit calls closed synchronously, with no settle.
    SlowCloseRig idle;
    int closed = 0;
    idle.tx.quit([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "nothing to close: closed at once";
}

// After Stop and the last tick the window offers Send while the port still drains; a Send pressed
// then is kept and opens the line only after the close is reported.
TEST(SlowClose, TheEndIsReportedOnceThePortHasClosedAndSendWaitsForIt)
{
    SlowCloseRig rig;
    rig.tx.send();
    rig.tx.stop();
    ASSERT_TRUE(rig.tick());
    EXPECT_TRUE(rig.state.command2Visible.get()) << "Send shows as soon as nothing more is sent";
    EXPECT_FALSE(rig.state.command4Visible.get());
    EXPECT_TRUE(rig.port.isDraining());
    EXPECT_EQ(rig.finished, 0) << "the last cycle may still be on its way";

    rig.tx.send();
    EXPECT_EQ(rig.port.openCalls, 1) << "no open while the port still closes";
    rig.port.finishClose();
    rig.settle();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
    EXPECT_EQ(rig.port.openCalls, 2) << "the Send pressed meanwhile starts now";
    rig.expectSending(1);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.linesWritten().size(), 10u);
}

// The chosen file is removed from the fake files before Send, so Send opens the line, fails on the
// file and shows the message at once with the line still draining; Idle needs both the message
// read and the close reported, tried in both orders.
TEST(SlowClose, AnErrorEndsIdleOnlyOnceItsMessageIsReadAndThePortHasClosed)
{
    for (bool messageFirst : { true, false }) {
        SCOPED_TRACE(messageFirst ? "message read first" : "port closed first");
        SlowCloseRig rig;
        rig.messages.autoDismiss = false;
        rig.chooseFile("/logs/gone.nmea", "$GPGGA,1\n");
        rig.files.contents.clear();
        rig.tx.send();
        ASSERT_TRUE(rig.messages.isShowing());
        if (messageFirst)
            rig.messages.dismiss();
        else
            rig.port.finishClose();
        rig.settle();
        EXPECT_EQ(rig.finished, 0);
        EXPECT_FALSE(rig.state.command2Visible.get()) << "Send waits for both";
        // Only the step not yet taken is outstanding: the port drains if the message went first,
        // and the message shows if the port went first.
        EXPECT_EQ(rig.port.isDraining(), messageFirst);
        EXPECT_EQ(rig.messages.isShowing(), !messageFirst);
        if (messageFirst)
            rig.port.finishClose();
        else
            rig.messages.dismiss();
        rig.expectIdle();
        EXPECT_EQ(rig.finished, 1);
        EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::FileError);
    }
}

} // namespace
} // namespace korvane::testing
