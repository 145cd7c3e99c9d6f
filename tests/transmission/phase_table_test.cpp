// The events-by-phases table in transmission.h, cell by cell: each phase is
// reached over the fakes, one event is delivered, and the phase the window
// shows afterwards, and what a Send then does, is compared with the table.
#include <gtest/gtest.h>

#include <string>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_phase.h"

namespace korvane::testing {
namespace {

using P = TransmissionPhase;

enum class Event { Send, Stop, Tick, Quit, LineClosed, LineFailed, Acknowledged };

const char* nameOf(P p)
{
    switch (p) {
    case P::Idle:
        return "Idle";
    case P::Running:
        return "Running";
    case P::Stopping:
        return "Stopping";
    case P::Closing:
        return "Closing";
    case P::Acknowledging:
        return "Acknowledging";
    }
    return "?";
}

const char* nameOf(Event e)
{
    const char* names[] = { "Send", "Stop", "tick", "Quit", "line closed", "line failed", "message acknowledged" };
    return names[static_cast<int>(e)];
}

// A line that takes its time to close and a message the test dismisses, so
// that every phase lasts until an event ends it.
struct TableRig : TransmissionRig {
    TableRig()
    {
        port.closeLater = true;
        messages.autoDismiss = false;
    }

    void enter(P phase)
    {
        if (phase == P::Idle)
            return;
        tx.send();
        if (phase == P::Stopping || phase == P::Closing)
            tx.stop();
        if (phase == P::Closing) {
            ASSERT_TRUE(tick());
        }
        if (phase == P::Acknowledging) {
            port.fail("unplugged");
            settle();
        }
        ASSERT_EQ(shownBeforeQuit(), phase) << "the rig could not reach " << nameOf(phase);
    }

    void deliver(Event e)
    {
        switch (e) {
        case Event::Send:
            tx.send();
            break;
        case Event::Stop:
            tx.stop();
            break;
        case Event::Tick:
            tick();
            break;
        case Event::Quit:
            tx.quit([this] { ++quitClosed; });
            break;
        case Event::LineClosed:
            port.finishClose();
            break;
        case Event::LineFailed:
            port.fail("unplugged");
            break;
        case Event::Acknowledged:
            messages.dismiss();
            break;
        }
        settle();
    }

    // The phase as the window shows it (see showPhase). Idle and Closing
    // both show Send; `withSend` says which of them it is.
    P shown(P withSend) const
    {
        if (state.command2Visible.get())
            return withSend;
        if (!state.command4Visible.get())
            return P::Stopping;
        return state.sendingActive ? P::Running : P::Acknowledging;
    }

    // Before any Quit, the line still drains only while Closing.
    P shownBeforeQuit() const { return shown(port.isDraining() ? P::Closing : P::Idle); }

    // The phase as the window shows it, Idle told from Closing by what Send
    // does then: only in Idle does it open the line at once; while Closing
    // it waits for the line to close. So this is the last look at a rig.
    P shownWhenSendIsPressed()
    {
        if (!state.command2Visible.get())
            return shown(P::Idle);
        const int opensBefore = port.openCalls;
        tx.send();
        settle();
        return port.openCalls > opensBefore ? P::Idle : P::Closing;
    }

    int quitClosed = 0;
};

TEST(PhaseTable, EveryEventInEveryPhaseDoesWhatTheTableSays)
{
    struct Cell {
        P from;
        Event event;
        P to;
        int finished; // onFinished calls caused
        int messages; // messages shown, from the start
    };
    const Cell cells[] = {
        { P::Idle, Event::Send, P::Running, 0, 0 },
        { P::Idle, Event::Stop, P::Idle, 0, 0 },
        { P::Idle, Event::Tick, P::Idle, 0, 0 },
        { P::Idle, Event::Quit, P::Idle, 0, 0 },
        { P::Idle, Event::LineFailed, P::Idle, 0, 0 },
        { P::Idle, Event::Acknowledged, P::Idle, 0, 0 },

        { P::Running, Event::Send, P::Running, 0, 0 },
        { P::Running, Event::Stop, P::Stopping, 0, 0 },
        { P::Running, Event::Tick, P::Running, 0, 0 },
        { P::Running, Event::Quit, P::Idle, 0, 0 },
        { P::Running, Event::LineFailed, P::Acknowledging, 0, 1 },
        { P::Running, Event::Acknowledged, P::Running, 0, 0 },

        { P::Stopping, Event::Send, P::Stopping, 0, 0 },
        { P::Stopping, Event::Stop, P::Stopping, 0, 0 },
        { P::Stopping, Event::Tick, P::Closing, 0, 0 },
        { P::Stopping, Event::Quit, P::Idle, 0, 0 },
        { P::Stopping, Event::LineFailed, P::Acknowledging, 0, 1 },

        { P::Closing, Event::Send, P::Closing, 0, 0 },
        { P::Closing, Event::Stop, P::Closing, 0, 0 },
        { P::Closing, Event::Tick, P::Closing, 0, 0 },
        { P::Closing, Event::Quit, P::Idle, 0, 0 },
        { P::Closing, Event::LineClosed, P::Idle, 1, 0 },
        { P::Closing, Event::LineFailed, P::Closing, 0, 0 },

        { P::Acknowledging, Event::Send, P::Acknowledging, 0, 1 },
        { P::Acknowledging, Event::Stop, P::Acknowledging, 0, 1 },
        { P::Acknowledging, Event::Tick, P::Acknowledging, 0, 1 },
        { P::Acknowledging, Event::Quit, P::Idle, 0, 1 },
        { P::Acknowledging, Event::LineFailed, P::Acknowledging, 0, 1 },
        // A failed line is closed already: reading the message ends it.
        { P::Acknowledging, Event::Acknowledged, P::Idle, 1, 1 },
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::string(nameOf(c.from)) + " + " + nameOf(c.event));
        TableRig rig;
        rig.enter(c.from);
        const int finishedBefore = rig.finished;
        rig.deliver(c.event);
        EXPECT_EQ(rig.finished - finishedBefore, c.finished);
        EXPECT_EQ(rig.messages.shown, c.messages);
        EXPECT_EQ(nameOf(rig.shownWhenSendIsPressed()), std::string(nameOf(c.to)));
    }
}

TEST(PhaseTable, QuitIsClosedOnceTheLineHasClosedInWhateverPhaseThatComes)
{
    for (P from : { P::Running, P::Stopping, P::Closing }) {
        SCOPED_TRACE(nameOf(from));
        TableRig rig;
        rig.enter(from);
        rig.deliver(Event::Quit);
        EXPECT_EQ(rig.quitClosed, 0) << "the line still drains";
        rig.deliver(Event::LineClosed);
        EXPECT_EQ(rig.quitClosed, 1);
        EXPECT_EQ(rig.finished, 0) << "Quit raises no onFinished";
    }
    // Nothing outstanding: closed at once.
    for (P from : { P::Idle, P::Acknowledging }) {
        SCOPED_TRACE(nameOf(from));
        TableRig rig;
        rig.enter(from);
        rig.deliver(Event::Quit);
        EXPECT_EQ(rig.quitClosed, 1);
        // Quit voids the message still on screen.
        rig.deliver(Event::Acknowledged);
        EXPECT_EQ(rig.finished, 0);
    }
}

TEST(PhaseTable, ASendRememberedWhileClosingStartsOnceTheLineHasClosed)
{
    TableRig rig;
    rig.enter(P::Closing);
    rig.deliver(Event::Send);
    EXPECT_EQ(rig.port.openCalls, 1);
    rig.deliver(Event::LineClosed);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.port.openCalls, 2);
    EXPECT_EQ(nameOf(rig.shownWhenSendIsPressed()), std::string("Running"));
}

} // namespace
} // namespace korvane::testing
