/*
 * Checks how problems are worded. ConsoleMessageBox writes each Problem or critical message as one
 * line beginning "korvane: " into a message sink, and reports the dismissal only when the event
 * loop runs its posted work. messages::windowTitle and windowText give the German dialog the
 * window shows for the same Problem. A Problem is built from a kind, a subject and a reason, and
 * for Unexpected also a flag that decides whether the line says the transmission ended.
 */
#include "platform/fake/fake_event_loop.h"
#include "platform/posix/console_message_box.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_message_sink.h"
#include "platform/problem_texts.h"

namespace korvane::platform {
namespace {

using Kind = Problem::Kind;

TEST(ConsoleMessageBoxTest, SaysEachProblemAsOneEnglishLineNamingItsSubject)
{
    struct Case {
        Problem problem;
        const char* line;
    };
    // An empty reason gets a fallback for a port that was not opened ("cannot be opened") and is
    // left out for an unreadable file; unreadable files, failed devices and Unexpected problems
    // with the flag set end with "the transmission ended".
    const Case cases[] {
        { { Kind::PortNotOpened, "/dev/nonexistent", "No such file or directory" },
            "korvane: /dev/nonexistent: No such file or directory" },
        { { Kind::PortNotOpened, "port 16", "names no device" }, "korvane: port 16: names no device" },
        { { Kind::PortNotOpened, "/dev/ttyS0", "" }, "korvane: /dev/ttyS0: cannot be opened" },
        { { Kind::FileNotOpened, "/logs/trip.nmea", "Permission denied" },
            "korvane: /logs/trip.nmea: Permission denied" },
        { { Kind::FileNotReadable, "/logs/trip.nmea", "" },
            "korvane: /logs/trip.nmea: cannot be read on; the transmission ended" },
        { { Kind::FileNotReadable, "/logs/trip.nmea", "Input/output error" },
            "korvane: /logs/trip.nmea: cannot be read on: Input/output error; the transmission ended" },
        { { Kind::DeviceFailed, "/dev/ttyUSB0", "the device went away" },
            "korvane: /dev/ttyUSB0: sending failed: the device went away; the transmission ended" },
        { { Kind::Unexpected, "", "bad_alloc", true }, "korvane: unexpected error: bad_alloc; the transmission ended" },
        { { Kind::Unexpected, "", "bad_alloc", false }, "korvane: unexpected error: bad_alloc" },
    };
    for (const auto& c : cases) {
        FakeMessageSink sink;
        FakeEventLoop loop;
        // A fresh sink and loop for each case, so lines and pending dismissals from one case
        // cannot leak into the next.
        ConsoleMessageBox messages(sink, loop);
        int closed = 0;
        messages.showProblem(c.problem, [&] { ++closed; });
        EXPECT_EQ(closed, 0) << "never inside the call that showed it: " << c.line;
        loop.runPending();
        ASSERT_EQ(sink.lines.size(), 1u) << c.line;
        EXPECT_EQ(sink.lines[0], c.line);
        EXPECT_EQ(closed, 1) << "dismissed once the loop runs: " << c.line;
        // The console wording must never fall back to the window's German text.
        EXPECT_EQ(sink.lines[0].find("Haben sie"), std::string::npos) << "no German on the console";
    }
}

TEST(ConsoleMessageBoxTest, SaysAWordedMessageAsOneLineAndCountsAsClosedFromTheLoop)
{
    FakeMessageSink sink;
    FakeEventLoop loop;
    ConsoleMessageBox messages(sink, loop);
    int closed = 0;

    messages.showCritical("Korvane.ini", "not saved", [&] { ++closed; });
    // A null close callback is accepted, and an empty text leaves only the subject after the
    // prefix, with no colon.
    messages.showCritical("settings", "", nullptr);

    // Both lines are in the sink before the loop runs: only the dismissal waits for the loop.
    EXPECT_EQ(sink.lines, (std::vector<std::string> { "korvane: Korvane.ini: not saved", "korvane: settings" }));
    EXPECT_EQ(closed, 0);
    loop.runPending();
    // Only the first call's callback counts, because the second call passed none.
    EXPECT_EQ(closed, 1);
}

// The window keeps its German dialogs exactly; a reason appears only where
// the text always carried one, and the port's text never changes.
TEST(ProblemTextsTest, TheWindowWordsEachProblemInItsGermanDialog)
{
    struct Case {
        Problem problem;
        std::string title;
        std::string text;
    };
    // The file texts embed the subject in double quotes and the port text uses neither subject nor
    // reason; for Unexpected, the flag adds the closing sentence about the transmission.
    const Case cases[] {
        { { Kind::PortNotOpened, "/dev/nonexistent", "No such file or directory" }, "Com-Port richtig?",
            "Haben sie den richtigen Port gewählt? An den Com-Port konnte nicht gesendet werden. Notfalls müssen sie "
            "andere Programme schließen oder den PC neustarten." },
        { { Kind::FileNotOpened, "/logs/a.nmea", "Permission denied" }, "NMEA Datei richtig?",
            "Haben sie die richtige Datei gewählt? Die NMEA Datei \"/logs/a.nmea\" konnte nicht geöffnet werden. "
            "Notfalls müssen sie die Datei mit \"Datei laden\" neu wählen." },
        { { Kind::FileNotReadable, "/logs/a.nmea", "" }, "NMEA Datei richtig?",
            "Haben sie die richtige Datei gewählt? Die NMEA Datei \"/logs/a.nmea\" konnte nicht weiter gelesen "
            "werden, die Übertragung wurde beendet. Notfalls müssen sie die Datei mit \"Datei laden\" neu wählen." },
        { { Kind::DeviceFailed, "/dev/ttyUSB0", "gone" }, "Com-Port verloren?",
            "Ist das Gerät noch angeschlossen? An den Com-Port konnte nicht mehr gesendet werden (gone), die "
            "Übertragung wurde beendet. Notfalls müssen sie das Gerät neu verbinden und noch einmal senden." },
        { { Kind::Unexpected, "", "kaputt", true }, "Unerwarteter Fehler",
            "Es ist ein unerwarteter Fehler aufgetreten (kaputt). Die Übertragung wurde beendet." },
        { { Kind::Unexpected, "", "kaputt", false }, "Unerwarteter Fehler",
            "Es ist ein unerwarteter Fehler aufgetreten (kaputt)." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messages::windowTitle(c.problem), c.title);
        EXPECT_EQ(messages::windowText(c.problem), c.text);
    }
}

} // namespace
} // namespace korvane::platform
