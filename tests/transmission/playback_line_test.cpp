// Playback against a line that cannot always take the next line, and a file
// that is still being written: nothing is skipped, nothing waits for ever.
#include <gtest/gtest.h>

#include <memory>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_messages.h"

namespace korvane::testing {
namespace {

// Builds a file of count CRLF-ended lines numbered from 1, e.g. count 2 gives
// "$GPTST,1\r\n$GPTST,2\r\n"; count 0 gives an empty file.
std::string numberedLines(int count)
{
    std::string content;
    for (int i = 1; i <= count; ++i)
        content += "$GPTST," + std::to_string(i) + "\r\n";
    return content;
}

// The lines from..to as they should appear on the line, without line ends; numbered(1, 2) matches
// numberedLines(2), and from greater than to gives an empty list.
std::vector<std::string> numbered(int from, int to)
{
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back("$GPTST," + std::to_string(i));
    return lines;
}

TEST(PlaybackLineEnds, EveryKindOfLineEndGivesTheSameLinesOnTheLine)
{
    struct Case {
        std::string content;
        std::vector<std::string> sent;
    };
    // LF, CRLF, CR and a mix split the same way, a last line with no end is still sent, and CRLF
    // counts as one end while two ends in a row give an empty line: "a\r\n\r\nb" gives "a", "",
    // "b".
    const Case cases[] = {
        { "$GPGGA,1\n$GPRMC,2\n$GPVTG,3\n", { "$GPGGA,1", "$GPRMC,2", "$GPVTG,3" } },
        { "$GPGGA,1\r\n$GPRMC,2\r\n$GPVTG,3\r\n", { "$GPGGA,1", "$GPRMC,2", "$GPVTG,3" } },
        { "$GPGGA,1\r$GPRMC,2\r$GPVTG,3\r", { "$GPGGA,1", "$GPRMC,2", "$GPVTG,3" } },
        { "$GPGGA,1\r\n$GPRMC,2\r$GPVTG,3\n", { "$GPGGA,1", "$GPRMC,2", "$GPVTG,3" } },
        { "M3\rM4", { "M3", "M4" } },
        { "a\r\n\r\nb\n\nc\r\rd", { "a", "", "b", "", "c", "", "d" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.content));
        TransmissionRig rig;
        rig.chooseFile("/logs/trip.nmea", c.content);
        rig.tx.send();
        // tickUntilIdle returns the ticks used; with one line per tick it equals the number of
        // lines, empty ones included.
        EXPECT_EQ(static_cast<std::size_t>(rig.tickUntilIdle(50)), c.sent.size()) << "one line per interval";
        EXPECT_EQ(rig.linesWritten(), c.sent);
        EXPECT_EQ(rig.sent, c.sent);
        rig.expectIdle();
    }
}

// The line is busy for a while at some moments; each case says after which
// line it is busy and for how many retries.
TEST(PlaybackBusyLine, ALineTheLineCannotTakeWaitsAndNothingIsSkipped)
{
    // busyAfterLine is the number of lines already sent when the line turns busy, busyRetries the
    // timer fires it stays busy, count the limit given to setCountLimit, and linesSent the lines
    // expected in the end.
    struct Case {
        const char* name;
        int busyAfterLine;
        int busyRetries;
        bool refuse; // the port refuses the write, instead of reporting a backlog
        std::optional<long> count;
        std::size_t linesSent;
    };
    const Case cases[] = {
        { "backlog before the first line", 0, 3, false, {}, 6 },
        { "backlog in the middle", 2, 5, false, {}, 6 },
        { "refused write in the middle", 2, 4, true, {}, 6 },
        { "backlog before the last line", 5, 2, false, {}, 6 },
        { "count 3, busy before the third line", 2, 7, false, 3, 3 },
        { "count 3, refused before the third line", 2, 7, true, 3, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransmissionRig rig;
        rig.chooseFile("/logs/trip.nmea", numberedLines(6));
        rig.tx.setCountLimit(c.count);
        rig.tx.send();
        int ticks = 0;
        // The cap of 100 ticks makes a transmission that never finishes fail the checks below
        // instead of hanging the test.
        while (rig.finished == 0 && ticks < 100) {
            const std::size_t before = rig.sent.size();
            if (static_cast<int>(before) == c.busyAfterLine) {
                // The port is emptied first, then made busy either by a backlog in pending or by
                // refusing writes with nothing pending.
                rig.port.drain();
                rig.port.pending = c.refuse ? 0 : 301;
                rig.port.refuseWrites = c.refuse;
                const int normalInterval = rig.timer.lastInterval;
                // A second passes with each retry here: the line is said to be
                // overloaded once it has been behind for one.
                for (int retry = 0; retry < c.busyRetries; ++retry) {
                    ASSERT_TRUE(rig.timer.fire());
                    ASSERT_EQ(rig.sent.size(), before) << "nothing goes out while the line is busy";
                    // The clock moves one second after each retry, so the first retry is not yet
                    // overloaded and every later one is.
                    EXPECT_EQ(rig.state.lineOverloaded.get(), retry >= 1);
                    rig.expectSending();
                    EXPECT_LT(rig.timer.lastInterval, normalInterval) << "asked again soon, not an interval later";
                    rig.clock.advanceSeconds(1);
                }
                // With the port free again one more fire sends the waiting line; it counts as a
                // tick and the ordinary tick is skipped.
                rig.port.pending = 0;
                rig.port.refuseWrites = false;
                ASSERT_TRUE(rig.timer.fire());
                // Cleared only once the line has kept up a while, or the
                // transmission has ended with this line.
                EXPECT_EQ(rig.state.lineOverloaded.get(), rig.port.isOpen());
                ++ticks;
                continue;
            }
            ASSERT_TRUE(rig.tick());
            ++ticks;
        }
        // Every line arrives once and in order, none lost during the wait.
        EXPECT_EQ(rig.linesWritten(), numbered(1, static_cast<int>(c.linesSent)));
        EXPECT_EQ(rig.sent, rig.linesWritten()) << "only what went out is passed on";
        rig.expectIdle();
        EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
    }
}

// A port that never drains keeps the transmission sending and overloaded: ten thousand fires over
// ten seconds of clock end nothing and show no message.
TEST(PlaybackBusyLine, AStalledReaderIsAnOverloadedLineNeverAnEnd)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/trip.nmea", numberedLines(3));
    rig.tx.send();
    ASSERT_TRUE(rig.tick());
    rig.port.pending = 100000; // nobody reads for a long time
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(rig.timer.fire());
        if (i % 1000 == 999)
            rig.clock.advanceSeconds(1);
    }
    rig.expectSending();
    EXPECT_TRUE(rig.state.lineOverloaded.get());
    EXPECT_EQ(rig.state.text1.get().find("$GPTST,2"), std::string::npos) << "the waiting line is not logged";
    rig.tickUntilIdle(10);
    EXPECT_EQ(rig.linesWritten(), numbered(1, 3));
    EXPECT_EQ(rig.messages.shown, 0);
}

TEST(PlaybackBusyLine, StopWhileALineWaitsEndsAtTheNextTick)
{
    TransmissionRig rig;
    rig.chooseFile("/logs/trip.nmea", numberedLines(3));
    rig.tx.send();
    ASSERT_TRUE(rig.tick());
    rig.port.pending = 100000;
    ASSERT_TRUE(rig.timer.fire());
    rig.tx.stop();
    ASSERT_TRUE(rig.timer.fire());
    rig.expectIdle();
    EXPECT_EQ(rig.linesWritten(), numbered(1, 1)) << "nothing half-written";
}

// A FIFO or a pipe: lines are played as they are written.
struct FeedRig : TransmissionRig {
    // Shared with the fake files, so a test can add data and close the writer while the
    // transmission reads.
    std::shared_ptr<platform::FakeFeed> feed = std::make_shared<platform::FakeFeed>();
    FeedRig()
    {
        // The constructor registers the feed and chooses it through the dialog, so every FeedRig
        // starts with the feed selected.
        files.feeds["/tmp/live"] = feed;
        dialog.answer = "/tmp/live";
        tx.loadFile();
    }
};

TEST(PlaybackFeed, LinesGoOutAsTheyAreWrittenAndTheIntervalPacesThem)
{
    FeedRig rig;
    rig.tx.send();
    rig.expectSending(); // no line yet is not an empty file
    const int interval = rig.timer.lastInterval;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(rig.tick()); // a quiet writer
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_FALSE(rig.state.lineOverloaded.get()) << "a quiet file is not a busy line";

    // Two whole lines and the start of a third arrive at once; the whole ones go out one per tick,
    // the partial one is held.
    rig.feed->arrived = "$GPTST,1\r\n$GPTST,2\r\n$GPT";
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.sent, numbered(1, 1)) << "a line that comes late goes out at once";
    // The late line goes out on the tick it arrives, and the interval that follows is the normal
    // one.
    EXPECT_EQ(rig.timer.lastInterval, interval) << "the next one an interval later";
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.sent, numbered(1, 2));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.sent, numbered(1, 2)) << "half a line is not sent";

    rig.feed->arrived += "ST,3";
    rig.feed->writerClosed = true;
    // Completing the third line and closing the writer sends it and ends the playback normally.
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.linesWritten(), numbered(1, 3));
    rig.expectIdle();
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
}

// Neither Stop nor Quit waits for data: Quit's closed runs once the loop settles and Stop ends at
// the next tick, with nothing sent either way.
TEST(PlaybackFeed, StopAndQuitDoNotWaitForAQuietWriter)
{
    for (bool quit : { false, true }) {
        SCOPED_TRACE(quit ? "quit" : "stop");
        FeedRig rig;
        rig.tx.send();
        ASSERT_TRUE(rig.tick());
        if (quit) {
            bool closed = false;
            rig.tx.quit([&] { closed = true; });
            rig.settle();
            EXPECT_TRUE(closed);
        } else {
            rig.tx.stop();
            ASSERT_TRUE(rig.tick());
        }
        rig.expectIdle(quit ? 0 : 1);
        EXPECT_TRUE(rig.sent.empty());
    }
}

TEST(PlaybackReadError, EndsWithTheFileMessageAfterWhatWasRead)
{
    struct Case {
        const char* name;
        std::string arrived;
        std::vector<std::string> sent;
    };
    // A read error ends the playback after the whole lines read before it; a partial line, as in
    // the last case, is dropped.
    const Case cases[] = {
        { "at once", "", {} },
        { "after two lines", "$GPTST,1\n$GPTST,2\n", numbered(1, 2) },
        { "inside a line", "$GPTST,1\n$GPT", numbered(1, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedRig rig;
        rig.messages.autoDismiss = false;
        rig.feed->arrived = c.arrived;
        rig.feed->readError = true;
        rig.tx.send();
        rig.tickUntilIdle(10);
        EXPECT_EQ(rig.linesWritten(), c.sent);
        ASSERT_TRUE(rig.messages.isShowing());
        EXPECT_EQ(rig.messages.title, messages::fileErrorTitle);
        EXPECT_NE(rig.messages.text.find("/tmp/live"), std::string::npos);
        // The end is FileError, the port is closed and no reader is left open; dismissing the
        // message then gives one finished call.
        EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::FileError);
        EXPECT_FALSE(rig.port.isOpen());
        EXPECT_EQ(rig.files.openReaders, 0);
        rig.messages.dismiss();
        rig.expectIdle();
        EXPECT_EQ(rig.finished, 1);
    }
}

} // namespace
} // namespace korvane::testing
