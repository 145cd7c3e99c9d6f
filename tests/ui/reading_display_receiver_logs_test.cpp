/*
 * Plays recorded receiver logs through nmea::parse and showReading, one line at a time on a single
 * CaptionedState per file. The first test checks chosen controls right after chosen line numbers,
 * so each expected value also depends on what the earlier lines of that file left behind. The
 * second test feeds every .log file in the folder to a playback state and a simulating state side
 * by side. It requires the same texts from both, while the simulating state's satellite, HDOP and
 * altitude bars never move. Both tests skip when the folder is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "nmea/sentence_reading.h"
#include "state/window_state.h"
#include "tests/support/captioned_state.h"
#include "tests/support/lines.h"
#include "ui/reading_display.h"

// Recorded logs of real receivers, played back line by line as the playback
// step does: every line is evaluated in order on one window state.
using korvane::CaptionedState;
using korvane::Control;
using korvane::WindowState;

namespace {

// KORVANE_FIXTURES comes from the build; when it names no directory, both tests skip rather than
// fail.
const std::filesystem::path logFolder = KORVANE_FIXTURES;

// The lines without their line ends, as the playback reads them.
std::vector<std::string> readLines(const std::filesystem::path& path)
{
    // Binary mode keeps any carriage returns, so that splitLines alone turns CR LF and LF endings
    // into bare lines. A file that cannot be opened gives empty content and so no lines.
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return korvane::testing::splitLines(content, korvane::testing::LineEnds::LfWithOptionalCr);
}

// Renders a control's current value as the string the expectation table uses: texts as they stand,
// bar positions as decimal integers. Any control not listed gives "?", so an expectation on it
// fails instead of matching something by chance.
std::string shownIn(const WindowState& s, Control control)
{
    switch (control) {
    case Control::Text2:
        return s.text2.get();
    case Control::Text3:
        return s.text3.get();
    case Control::Caption:
        return s.caption.get();
    case Control::Label2:
        return s.label2.get();
    case Control::Label3:
        return s.label3.get();
    case Control::Label4:
        return s.label4.get();
    case Control::Label5:
        return s.label5.get();
    case Control::Label6:
        return s.label6.get();
    case Control::Label7:
        return s.label7.get();
    case Control::HScroll1:
        return std::to_string(s.hScroll1.value());
    case Control::HScroll2:
        return std::to_string(s.hScroll2.value());
    case Control::VScroll2:
        return std::to_string(s.vScroll2.value());
    case Control::VScroll3:
        return std::to_string(s.vScroll3.value());
    default:
        return "?";
    }
}

// What the window shows right after the line with this number (from 1).
struct AfterLine {
    // Counted from 1; the check runs only right after that line is evaluated, so a later line may
    // change the control again unnoticed.
    int line;
    Control control;
    const char* shown;
};

// Keyed by file name under logFolder. Several checks may share a line number, and lines without an
// entry are still evaluated. Each expected value is therefore what the window shows after all
// earlier lines of that file, not after that line alone.
const std::map<std::string, std::vector<AfterLine>> expectations = {
    // Seattle: a western longitude from a "$GN" talker; 14 satellites lie
    // beyond VScroll2's range, so the bar stays at 8.
    { "quectel-l76k-nmea.log",
        {
            { 23, Control::Text2, "N4739.71890" },
            { 23, Control::Text3, "W12219.58362" },
            { 23, Control::Label2, " 0 km/h" },
            { 23, Control::Label4, "Richtung: 286.35°" },
            { 23, Control::HScroll1, "105" },
            { 26, Control::Label7, "05:52:34" },
            { 26, Control::Caption, "Korvane - GPS is Active" },
            { 26, Control::Label3, "14 - Sat" },
            { 26, Control::Label6, "sehr guter Empfang" },
            { 26, Control::Label5, " 76.5 M" },
            { 26, Control::VScroll2, "8" },
            { 26, Control::HScroll2, "1" },
            { 26, Control::VScroll3, "-7" },
            { 2291, Control::Label7, "05:53:04" },
            { 2291, Control::Text3, "W12219.58353" },
        } },
    // Moscow: a one-digit satellite count shifts the fixed offsets (the HDOP
    // 4.87 is read from its ".87"); then the fix is lost and the empty fields
    // put separators and digits into the position fields.
    { "bu353-glonass.log",
        {
            { 12, Control::Text2, "N5541.1955" },
            { 12, Control::Text3, "E03737.2872" },
            { 12, Control::Label2, " 1 km/h" },
            { 12, Control::Label4, "Richtung: 301.29°" },
            { 12, Control::HScroll1, "120" },
            { 14, Control::Text2, "N5541.1956" },
            { 14, Control::Label3, "5, - Sat" },
            { 14, Control::VScroll2, "7" },
            { 14, Control::Label6, "sehr guter Empfang" },
            { 14, Control::HScroll2, "1" },
            { 14, Control::Label5, " 66.2 M" },
            { 14, Control::VScroll3, "-6" },
            { 60, Control::Text2, "," },
            { 60, Control::Text3, "0" },
            { 60, Control::Label7, "08:14:20" },
            { 60, Control::Caption, "Korvane - GPS is not Ready" },
            { 60, Control::Label3, ",, - Sat" },
            { 60, Control::Label6, "keine Auswertung" },
            { 60, Control::VScroll2, "12" },
            { 60, Control::HScroll2, "0" },
            { 60, Control::Label5, " 0 M" },
            { 120, Control::Label4, "Richtung: 8.6°" },
            { 120, Control::HScroll1, "188" },
        } },
    // Madrid demo mode: quality 8, western longitude.
    { "garmin-geko201.log",
        {
            { 12, Control::Text3, "W00339.1630" },
            { 12, Control::Label2, " 20 km/h" },
            { 12, Control::Label4, "Richtung: 0°" },
            { 12, Control::HScroll1, "179" },
            { 14, Control::Label7, "21:43:50" },
            { 14, Control::Caption, "Korvane - GPS is not Ready" },
            { 14, Control::Label3, "09 - Sat" },
            { 14, Control::VScroll2, "3" },
            { 14, Control::Label6, "guter Empfang" },
            { 14, Control::HScroll2, "4" },
            { 14, Control::Label5, " 695.7 M" },
            { 14, Control::VScroll3, "-69" },
            { 218, Control::Text2, "N4023.9621" },
            { 218, Control::Label7, "21:44:24" },
        } },
    // Power-up to first fix: the empty HDOP field shifts the altitude's place.
    { "mtk-3301.log",
        {
            { 24, Control::Text2, "N8960.000000" },
            { 24, Control::Label7, "23:59:46" },
            { 24, Control::Label3, "0, - Sat" },
            { 24, Control::Label6, "schlechter Empfang" },
            { 24, Control::Label5, " 0 1" },
            { 24, Control::VScroll2, "12" },
            { 24, Control::HScroll2, "1" },
            { 27, Control::Label2, " 0 km/h" },
            { 27, Control::HScroll1, "179" },
            { 71, Control::Caption, "Korvane - GPS is Active" },
            { 71, Control::Text3, "E00653.104686" },
            { 71, Control::Label5, " 102.93 M" },
            { 71, Control::VScroll3, "-10" },
            // A VTG came before: the RMC keeps its hands off the speed.
            { 76, Control::Label2, " 0 km/h" },
            { 76, Control::Text2, "N5212.981832" },
        } },
};

TEST(ReadingDisplayReceiverLogs, PlaybackShowsWhatTheReceiverSaid)
{
    // Without the recorded logs there is nothing to play back, so the test skips instead of
    // failing.
    if (!std::filesystem::is_directory(logFolder))
        GTEST_SKIP() << "recorded receiver logs not found in " << logFolder << "; skipped";
    for (const auto& [file, checks] : expectations) {
        const auto lines = readLines(logFolder / file);
        // An unreadable or empty file would run no checks at all; the assertion names the file and
        // ends the whole test there.
        ASSERT_FALSE(lines.empty()) << file;
        // A fresh state per file, so no file's vtgSeen flag or bar positions carry into the next.
        CaptionedState state;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            korvane::showReading(korvane::nmea::parse(lines[i]), state);
            for (const auto& check : checks) {
                // i counts from 0 and line numbers from 1, hence the + 1. The message gives the
                // file, the line number and the raw line, so a failure points straight into the
                // log.
                if (check.line == static_cast<int>(i) + 1) {
                    EXPECT_EQ(shownIn(state, check.control), check.shown)
                        << file << ":" << check.line << " " << lines[i];
                }
            }
        }
        // A check whose line lies past the end of the file never fired; this turns a shortened log
        // into a failure instead of a silent pass.
        for (const auto& check : checks)
            EXPECT_LE(check.line, static_cast<int>(lines.size())) << file << " is shorter than expected";
    }
}

// While simulating, the same lines give the same texts and leave satellites,
// HDOP and altitude bars alone.
TEST(ReadingDisplayReceiverLogs, SimulatingLeavesTheBarsButShowsTheSameTexts)
{
    if (!std::filesystem::is_directory(logFolder))
        GTEST_SKIP() << "recorded receiver logs not found in " << logFolder << "; skipped";
    // Counts the .log files played, so a folder without any fails at the end instead of passing
    // with nothing checked.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder)) {
        if (entry.path().extension() != ".log")
            continue;
        ++files;
        CaptionedState playback;
        CaptionedState simulation;
        // Only the simulating flag differs between the two states; both receive the same parsed
        // lines in the same order.
        simulation.simulating = true;
        for (const auto& line : readLines(entry.path())) {
            for (WindowState* state : { &playback, &simulation }) {
                korvane::showReading(korvane::nmea::parse(line), *state);
            }
            // Only text controls are compared: the playback state moves the bars and the
            // simulating one must not. HScroll1 is left out entirely, because the course bar can
            // move while simulating too.
            for (Control c : { Control::Text2, Control::Text3, Control::Caption, Control::Label2, Control::Label3,
                     Control::Label4, Control::Label5, Control::Label6, Control::Label7 }) {
                ASSERT_EQ(shownIn(simulation, c), shownIn(playback, c)) << entry.path() << ": " << line;
            }
            // These are the positions a fresh CaptionedState must already hold, because the
            // assertion runs after every line, the first one included.
            ASSERT_EQ(simulation.vScroll2.value(), 8) << line;
            ASSERT_EQ(simulation.hScroll2.value(), 1) << line;
            ASSERT_EQ(simulation.vScroll3.value(), 0) << line;
        }
    }
    EXPECT_GT(files, 0) << "no .log files in " << logFolder;
}

} // namespace
