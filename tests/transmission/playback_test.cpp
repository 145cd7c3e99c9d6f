/*
 * Drives plain playback of a chosen NMEA file through TransmissionRig: after send the file is open
 * and the first line read ahead, and each tick writes one line to the port, adds it to sent and
 * reports its reading. The tests cover how lines end, the count limit, stop while waiting, empty
 * and unopenable files, and the LoadFile dialog. They also cover when a newly chosen file takes
 * effect, and byte-for-byte playback of recorded receiver logs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_messages.h"

namespace korvane::testing {
namespace {

const std::string gga = "$GPGGA,101112,5000.000,N,00800.000,E,1,07,1.0,545.4,M,46.9,M,,*47";
const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,,K*48";
// The three lines end in CRLF, in a bare LF and in nothing at all, so one file covers every line
// end the reader must split on.
const std::string threeLines = gga + "\r\n" + vtg + "\nnot a sentence";

TEST(Playback, ThreeLinesGoOutUnchangedOnePerTickThenIdle)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/trip.nmea", threeLines);
    rig.tx.send();
    EXPECT_FALSE(rig.state.simulating);
    EXPECT_EQ(rig.files.openReaders, 1);
    EXPECT_EQ(rig.port.written, "");
    // The file is already open and its first line read, yet nothing is written or reported until
    // the first tick.
    EXPECT_TRUE(rig.readings.empty()) << "a line is read ahead, but reported only when it is due";

    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.port.written, gga + "\r\n");
    // Reported while playing, each line once.
    ASSERT_EQ(rig.readings.size(), 1u);
    EXPECT_EQ(rig.readings[0].fix->time, "10:11:12");
    EXPECT_EQ(rig.readings[0].position->latitudeHemisphere + rig.readings[0].position->latitude, "N5000.000");
    EXPECT_EQ(rig.readings[0].fix->altitude, 545.4);
    EXPECT_EQ(rig.readings[0].fix->satellites, "07");

    ASSERT_TRUE(rig.tick());
    ASSERT_EQ(rig.readings.size(), 2u);
    EXPECT_EQ(rig.readings[1].motion->speedKmh, 10);
    // The third line has no line end but is still a whole line to send, so the transmission is not
    // yet idle.
    rig.expectSending(); // the third line, without a line end, is still due
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.port.written, gga + "\r\n" + vtg + "\r\nnot a sentence\r\n");
    EXPECT_EQ(rig.sent, (std::vector<std::string> { gga, vtg, "not a sentence" }));
    // Text1 shows the latest line first, with the CRLF it went out with.
    EXPECT_EQ(rig.state.text1.get().substr(0, 16), "not a sentence\r\n");
    EXPECT_EQ(rig.readingKinds(),
        (std::vector<nmea::SentenceKind> {
            nmea::SentenceKind::Gga, nmea::SentenceKind::Vtg, nmea::SentenceKind::Other }));
    rig.expectIdle();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
    // Once idle, the timer is no longer active, so a further tick has nothing to fire.
    EXPECT_FALSE(rig.tick());
}

// A stop between ticks does not drop the line already read ahead: the next tick still writes the
// VTG, and the file stays open until then.
TEST(Playback, StopWhileWaitingStillSendsTheCurrentLine)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/trip.nmea", threeLines);
    rig.tx.send();
    rig.tick();
    rig.tx.stop();
    EXPECT_EQ(rig.files.openReaders, 1);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.linesWritten(), (std::vector<std::string> { gga, vtg }));
    rig.expectIdle();
}

TEST(Playback, CountLimitCountsLines)
{
    struct Case {
        long limit;
        std::size_t lines;
    };
    // Limits of 1 to 3 cut the file at that many lines; a limit of 10 is more than the file holds,
    // so all three go out and the end of the file ends the run.
    for (const Case c : { Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 10, 3 } }) {
        SCOPED_TRACE("count " + std::to_string(c.limit));
        TransmissionRig rig;
        rig.chooseFile("/logs/trip.nmea", threeLines);
        rig.tx.setCountLimit(c.limit);
        rig.tx.send();
        rig.tickUntilIdle(20);
        EXPECT_EQ(rig.linesWritten().size(), c.lines);
        rig.expectIdle();
    }
}

TEST(Playback, EmptyFileEndsAtOnceWithNothingSent)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/empty.nmea", "");
    rig.tx.send();
    rig.expectIdle();
    // The port is opened before the file is found empty; an empty file is a normal end, with no
    // message.
    EXPECT_EQ(rig.port.openCalls, 1);
    EXPECT_EQ(rig.port.written, "");
    EXPECT_EQ(rig.messages.shown, 0);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
}

TEST(Playback, FileThatCannotBeOpenedGetsAMessageAndNothingIsSent)
{
    TransmissionRig rig;
    rig.messages.autoDismiss = false;
    rig.chooseFile("/logs/gone.nmea", "$GPGGA,1");
    // Clearing the fake files after the choice makes the open fail only at send.
    rig.files.contents.clear(); // deleted after it was chosen
    rig.tx.send();

    ASSERT_TRUE(rig.messages.isShowing());
    EXPECT_EQ(rig.messages.title, messages::fileErrorTitle);
    EXPECT_NE(rig.messages.text.find("/logs/gone.nmea"), std::string::npos) << rig.messages.text;
    EXPECT_FALSE(rig.port.isOpen()) << "the port opened for it is closed again";
    EXPECT_FALSE(rig.timer.isActive());
    rig.messages.dismiss();
    rig.expectIdle();
    EXPECT_EQ(rig.port.written, "");
    EXPECT_FALSE(rig.state.sendingActive);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::FileError);
    EXPECT_EQ(rig.finished, 1);
}

TEST(LoadFile, ChoosingAFileShowsItAndLeavesTheScrollBarsToTheEvaluation)
{
    TransmissionRig rig;
    rig.dialog.answer = "/logs/trip.nmea";
    rig.tx.loadFile();
    EXPECT_EQ(rig.dialog.title, "NMEA Datei öffnen");
    EXPECT_NE(rig.dialog.filter.find("*.nmea"), std::string::npos);
    EXPECT_EQ(rig.state.nmeaFilePath, "/logs/trip.nmea");
    EXPECT_EQ(rig.state.label1.get(), "/logs/trip.nmea");
    EXPECT_TRUE(rig.state.label1Visible.get());
    EXPECT_FALSE(rig.state.simulationScrollBarsEnabled.get());
}

TEST(LoadFile, ACancelledDialogChangesNothing)
{
    // A cancelled dialog and an empty name are treated alike: nothing is set, and a later cancel
    // leaves an earlier choice in place; shown counts all three dialogs.
    for (const auto& answer : { std::optional<std::string> {}, std::optional<std::string> { "" } }) {
        SCOPED_TRACE(answer ? "empty name" : "cancelled");
        TransmissionRig rig;
        rig.dialog.answer = answer;
        rig.tx.loadFile();
        EXPECT_EQ(rig.state.nmeaFilePath, "");
        EXPECT_FALSE(rig.state.label1Visible.get());
        EXPECT_TRUE(rig.state.simulationScrollBarsEnabled.get());

        rig.dialog.answer = "/logs/a.nmea";
        rig.tx.loadFile();
        rig.dialog.answer = answer;
        rig.tx.loadFile();
        EXPECT_EQ(rig.dialog.shown, 3);
        EXPECT_EQ(rig.state.nmeaFilePath, "/logs/a.nmea");
        EXPECT_EQ(rig.state.label1.get(), "/logs/a.nmea");
    }
}

// A file chosen during a simulation disables the scroll bars at once, but the running cycle goes
// on without opening a reader; only the next send plays the file.
TEST(LoadFile, DuringASimulationTheFilePlaysFromTheNextTransmission)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tick();
    rig.chooseFile("/logs/trip.nmea", threeLines);
    EXPECT_FALSE(rig.state.simulationScrollBarsEnabled.get());
    rig.port.written.clear();
    rig.tick();
    EXPECT_EQ(typesOf(rig.linesWritten()), oneCycle) << "the simulation goes on";
    EXPECT_EQ(rig.files.openReaders, 0);
    rig.tx.stop();
    rig.tick();
    rig.expectIdle();

    rig.port.written.clear();
    rig.tx.send();
    rig.tick();
    EXPECT_EQ(rig.linesWritten(), std::vector<std::string> { gga });
}

// Choosing b during playback of a changes nothing now: a plays to its end and b plays on the next
// send.
TEST(LoadFile, DuringPlaybackTheOpenFilePlaysOnToItsEnd)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/a.nmea", threeLines);
    rig.tx.send();
    rig.tick();
    rig.chooseFile("/logs/b.nmea", "$GPGGA,other\n");
    rig.tickUntilIdle(10);
    EXPECT_EQ(rig.linesWritten(), (std::vector<std::string> { gga, vtg, "not a sentence" }));

    rig.port.written.clear();
    rig.tx.send();
    rig.tickUntilIdle(10);
    EXPECT_EQ(rig.linesWritten(), std::vector<std::string> { "$GPGGA,other" });
}

TEST(Playback, RecordedReceiverLogsGoOutLineForLineInOrder)
{
    const std::filesystem::path folder = KORVANE_FIXTURES;
    // KORVANE_FIXTURES names the folder of recorded logs; without it the test is skipped rather
    // than failed.
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "recorded receiver logs not found at " << folder << "; playback of real logs not tested";
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".log")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // One tick per line, so the tick count must equal the number of lines split from the file,
        // and the lines must come out unchanged.
        const auto expected = splitLines(content, LineEnds::LfWithOptionalCr);
        ASSERT_GT(expected.size(), 10u);

        TransmissionRig rig;
        rig.chooseFile(entry.path().string(), content);
        rig.tx.send();
        int ticks = rig.tickUntilIdle();
        EXPECT_EQ(static_cast<std::size_t>(ticks), expected.size());
        EXPECT_EQ(rig.linesWritten(), expected);
        EXPECT_EQ(rig.sent, expected);
        EXPECT_FALSE(rig.state.lineOverloaded.get());
        rig.expectIdle();
        ++played;
    }
    // Exactly four .log files are expected, so a missing one fails here rather than passing
    // quietly.
    EXPECT_EQ(played, 4);
}

} // namespace
} // namespace korvane::testing
