// The events-by-phases table in transmission.h, cell by cell: each phase is
// reached over the fakes, one event is delivered, and the phase the window
// shows afterwards, and what a Send then does, is compared with the table.
// Some cells only mean something with a report or a message still on its way
// from an earlier transmission, or with the line still draining; those phases
// are reached by a longer way.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_phase.h"

namespace korvane::testing {
namespace {

using P = TransmissionPhase;

enum class Event { Send, Stop, Tick, Quit, LineClosed, LineFailed, Acknowledged, EarlierCloseReported };

// How a phase is reached.
enum class Way {
    Direct, // the shortest way, as enter() says
    // An earlier transmission was quit while its line drained, and this
    // one's Send opened the line, which ended that close: the report of it
    // is still on its way. Into Idle this transmission is quit too, into
    // Closing its file is empty, into Acknowledging its file is gone and the
    // message has been read; there its own close still drains.
    EarlierCloseUnreported,
    // An earlier transmission was quit while its error message was on
    // screen; the message is still there.
    EarlierMessageUnread,
    // Acknowledging after an error while the line was open (the file would
    // not open): the line still drains and the message is on screen.
    Draining,
    // As Draining, and the message has been read.
    DrainingMessageRead,
    // As Draining, and the line has closed.
    DrainedMessageUnread,
};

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
    const char* names[] = { "Send", "Stop", "tick", "Quit", "line closed", "line failed", "message acknowledged",
        "line closed (an earlier close's report)" };
    return names[static_cast<int>(e)];
}

const char* nameOf(Way w)
{
    const char* names[] = { "", ", an earlier close unreported", ", an earlier message unread", ", the line draining",
        ", the line draining, the message read", ", the line drained, the message unread" };
    return names[static_cast<int>(w)];
}

// A line that takes its time to close and a message the test dismisses, so
// that every phase lasts until an event ends it.
struct TableRig : TransmissionRig {
    TableRig()
    {
        port.closeLater = true;
        messages.autoDismiss = false;
    }

    void enter(P phase, Way way = Way::Direct)
    {
        switch (way) {
        case Way::Direct:
            break;
        case Way::EarlierCloseUnreported:
            return enterWithEarlierCloseUnreported(phase);
        case Way::EarlierMessageUnread:
            return enterWithEarlierMessageUnread(phase);
        case Way::Draining:
        case Way::DrainingMessageRead:
        case Way::DrainedMessageUnread:
            return enterAcknowledgingWhileDraining(phase, way);
        }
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

    void enterWithEarlierCloseUnreported(P phase)
    {
        tx.send();
        quit();
        ASSERT_TRUE(port.isDraining());
        if (phase == P::Closing)
            chooseFile("/logs/empty.nmea", ""); // ends within Send
        if (phase == P::Acknowledging) {
            chooseFile("/logs/gone.nmea", "$GPGGA,1\n"); // fails within Send
            files.contents.clear();
        }
        tx.send();
        ASSERT_EQ(port.openCalls, 2);
        if (phase == P::Idle)
            quit();
        if (phase == P::Stopping)
            tx.stop();
        if (phase == P::Acknowledging)
            messages.dismiss(); // only the line is awaited
        ASSERT_EQ(loop.pending(), 1u) << "the earlier close's report is on its way";
        ASSERT_EQ(port.isDraining(), phase != P::Running && phase != P::Stopping) << "only this one's close drains";
        ASSERT_EQ(shown(phase == P::Closing ? P::Closing : P::Idle), phase)
            << "the rig could not reach " << nameOf(phase);
    }

    void enterWithEarlierMessageUnread(P phase)
    {
        ASSERT_NE(phase, P::Acknowledging) << "a second message would hide the first";
        enter(P::Acknowledging);
        quit();
        ASSERT_TRUE(messages.isShowing());
        enter(phase);
    }

    void enterAcknowledgingWhileDraining(P phase, Way way)
    {
        ASSERT_EQ(phase, P::Acknowledging);
        chooseFile("/logs/gone.nmea", "$GPGGA,1\n");
        files.contents.clear();
        tx.send();
        ASSERT_TRUE(port.isDraining());
        ASSERT_TRUE(messages.isShowing());
        if (way == Way::DrainingMessageRead)
            messages.dismiss();
        if (way == Way::DrainedMessageUnread)
            port.finishClose();
        settle();
        ASSERT_EQ(shownBeforeQuit(), P::Acknowledging) << "the rig could not reach " << nameOf(phase) << nameOf(way);
    }

    void quit()
    {
        tx.quit([this] { ++quitClosed; });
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
            quit();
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
        case Event::EarlierCloseReported:
            break; // the loop delivers it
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

    // Ends what is under way the ordinary way: Stop, the last tick, the
    // line's close, the message read.
    void endWhatIsUnderWay()
    {
        for (int step = 0; step < 4; ++step) {
            switch (shownBeforeQuit()) {
            case P::Idle:
                return;
            case P::Running:
                tx.stop();
                break;
            case P::Stopping:
                tick();
                break;
            case P::Closing:
                port.finishClose();
                break;
            case P::Acknowledging:
                messages.dismiss();
                break;
            }
            settle();
        }
        ADD_FAILURE() << "what was under way did not end";
    }

    // The first line written from `linesBefore` on, "" when none was.
    std::string firstLineFrom(std::size_t linesBefore) const
    {
        const auto lines = linesWritten();
        return lines.size() > linesBefore ? lines[linesBefore] : "";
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
        int quitsClosed; // Quit's `closed` called, from the start
        Way via = Way::Direct;
    };
    const Cell cells[] = {
        { P::Idle, Event::Send, P::Running, 0, 0, 0 },
        { P::Idle, Event::Stop, P::Idle, 0, 0, 0 },
        { P::Idle, Event::Tick, P::Idle, 0, 0, 0 },
        { P::Idle, Event::Quit, P::Idle, 0, 0, 1 },
        // The second Quit's close still drains: the earlier close's report
        // must not pass for it, and neither Quit is closed while it drains.
        { P::Idle, Event::EarlierCloseReported, P::Idle, 0, 0, 0, Way::EarlierCloseUnreported },
        { P::Idle, Event::LineFailed, P::Idle, 0, 0, 0 },
        { P::Idle, Event::Acknowledged, P::Idle, 0, 1, 1, Way::EarlierMessageUnread },

        { P::Running, Event::Send, P::Running, 0, 0, 0 },
        { P::Running, Event::Stop, P::Stopping, 0, 0, 0 },
        { P::Running, Event::Tick, P::Running, 0, 0, 0 },
        { P::Running, Event::Quit, P::Idle, 0, 0, 0 },
        { P::Running, Event::EarlierCloseReported, P::Running, 0, 0, 1, Way::EarlierCloseUnreported },
        { P::Running, Event::LineFailed, P::Acknowledging, 0, 1, 0 },
        { P::Running, Event::Acknowledged, P::Running, 0, 1, 1, Way::EarlierMessageUnread },

        { P::Stopping, Event::Send, P::Stopping, 0, 0, 0 },
        { P::Stopping, Event::Stop, P::Stopping, 0, 0, 0 },
        { P::Stopping, Event::Tick, P::Closing, 0, 0, 0 },
        { P::Stopping, Event::Quit, P::Idle, 0, 0, 0 },
        { P::Stopping, Event::EarlierCloseReported, P::Stopping, 0, 0, 1, Way::EarlierCloseUnreported },
        { P::Stopping, Event::LineFailed, P::Acknowledging, 0, 1, 0 },
        { P::Stopping, Event::Acknowledged, P::Stopping, 0, 1, 1, Way::EarlierMessageUnread },

        { P::Closing, Event::Send, P::Closing, 0, 0, 0 },
        { P::Closing, Event::Stop, P::Closing, 0, 0, 0 },
        { P::Closing, Event::Tick, P::Closing, 0, 0, 0 },
        { P::Closing, Event::Quit, P::Idle, 0, 0, 0 },
        { P::Closing, Event::LineClosed, P::Idle, 1, 0, 0 },
        // Only this transmission's own close ends Closing, and the Quit
        // before it is closed only then.
        { P::Closing, Event::EarlierCloseReported, P::Closing, 0, 0, 0, Way::EarlierCloseUnreported },
        { P::Closing, Event::LineFailed, P::Closing, 0, 0, 0 },
        { P::Closing, Event::Acknowledged, P::Closing, 0, 1, 1, Way::EarlierMessageUnread },

        { P::Acknowledging, Event::Send, P::Acknowledging, 0, 1, 0 },
        { P::Acknowledging, Event::Stop, P::Acknowledging, 0, 1, 0 },
        { P::Acknowledging, Event::Tick, P::Acknowledging, 0, 1, 0 },
        { P::Acknowledging, Event::Quit, P::Idle, 0, 1, 1 },
        // Idle only once the message is read and the line has closed, in
        // either order.
        { P::Acknowledging, Event::LineClosed, P::Acknowledging, 0, 1, 0, Way::Draining },
        { P::Acknowledging, Event::LineClosed, P::Idle, 1, 1, 0, Way::DrainingMessageRead },
        { P::Acknowledging, Event::EarlierCloseReported, P::Acknowledging, 0, 1, 0, Way::EarlierCloseUnreported },
        { P::Acknowledging, Event::LineFailed, P::Acknowledging, 0, 1, 0 },
        // A failed line is closed already: reading the message ends it.
        { P::Acknowledging, Event::Acknowledged, P::Idle, 1, 1, 0 },
        { P::Acknowledging, Event::Acknowledged, P::Acknowledging, 0, 1, 0, Way::Draining },
        { P::Acknowledging, Event::Acknowledged, P::Idle, 1, 1, 0, Way::DrainedMessageUnread },
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::string(nameOf(c.from)) + nameOf(c.via) + " + " + nameOf(c.event));
        TableRig rig;
        rig.enter(c.from, c.via);
        const int finishedBefore = rig.finished;
        rig.deliver(c.event);
        EXPECT_EQ(rig.finished - finishedBefore, c.finished);
        EXPECT_EQ(rig.messages.shown, c.messages);
        EXPECT_EQ(rig.quitClosed, c.quitsClosed);
        EXPECT_EQ(nameOf(rig.shownWhenSendIsPressed()), std::string(nameOf(c.to)));
    }
}

// The "file chosen" row: in every phase the choice waits for the next Send,
// which plays it; what is under way keeps its source; a cancelled dialog
// leaves the last choice, or none.
TEST(PhaseTable, AFileChosenInAnyPhaseIsPlayedByTheNextSend)
{
    const std::string earlier = "/logs/earlier.nmea";
    const std::string chosen = "/logs/chosen.nmea";
    const std::string simulated = "$GPVTG"; // a simulation cycle's first
    const std::string earlierLine = "$GPGGA,earlier";
    const std::string chosenLine = "$GPRMC,chosen";
    struct Case {
        const char* name;
        std::optional<std::string> before; // chosen before the phase is entered
        std::optional<std::string> answer; // the dialog's, in the phase
        std::string underWay; // the type what is under way sends
        std::string next; // the type the next Send sends first
    };
    const Case cases[] = {
        { "chosen during a simulation", std::nullopt, chosen, simulated, chosenLine },
        { "chosen during a playback", earlier, chosen, earlierLine, chosenLine },
        { "cancelled after an earlier choice", earlier, std::nullopt, earlierLine, earlierLine },
        { "cancelled with no choice before", std::nullopt, std::nullopt, simulated, simulated },
    };
    for (P from : { P::Idle, P::Running, P::Stopping, P::Closing, P::Acknowledging }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(from)) + ", " + c.name);
            TableRig rig;
            rig.files.contents[earlier] = earlierLine + "\r\n" + earlierLine + "\r\n" + earlierLine + "\r\n";
            rig.files.contents[chosen] = chosenLine + "\r\n" + chosenLine + "\r\n";
            if (c.before) {
                rig.dialog.answer = c.before;
                rig.tx.loadFile();
            }
            rig.enter(from);
            const int dialogsBefore = rig.dialog.shown;
            rig.dialog.answer = c.answer;
            rig.tx.loadFile();
            rig.settle();
            EXPECT_EQ(rig.dialog.shown, dialogsBefore + 1);
            EXPECT_EQ(nameOf(rig.shownBeforeQuit()), std::string(nameOf(from))) << "a choice changes no phase";

            const std::size_t linesBefore = rig.linesWritten().size();
            rig.endWhatIsUnderWay();
            if (from == P::Running || from == P::Stopping) {
                EXPECT_EQ(typeOf(rig.firstLineFrom(linesBefore)), typeOf(c.underWay))
                    << "what is under way keeps its source";
            }

            const std::size_t linesBeforeNext = rig.linesWritten().size();
            rig.tx.send();
            rig.settle();
            EXPECT_TRUE(rig.tick());
            EXPECT_EQ(typeOf(rig.firstLineFrom(linesBeforeNext)), typeOf(c.next));
            EXPECT_EQ(rig.firstLineFrom(linesBeforeNext).substr(0, c.next.size()), c.next);
        }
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

TEST(PhaseTable, AfterAnEarlierClosesReportTheOwnCloseStillEndsThePhase)
{
    struct Case {
        P from;
        int finished; // onFinished calls once the own close is reported
        int quitsClosed; // Quit's `closed` called then
    };
    const Case cases[] = {
        { P::Idle, 0, 2 },
        { P::Closing, 1, 1 },
        { P::Acknowledging, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.from));
        TableRig rig;
        rig.enter(c.from, Way::EarlierCloseUnreported);
        rig.deliver(Event::EarlierCloseReported);
        EXPECT_TRUE(rig.port.isDraining());
        rig.deliver(Event::LineClosed);
        EXPECT_EQ(rig.finished, c.finished);
        EXPECT_EQ(rig.quitClosed, c.quitsClosed);
        EXPECT_EQ(nameOf(rig.shownWhenSendIsPressed()), std::string("Idle"));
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
