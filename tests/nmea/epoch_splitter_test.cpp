/*
 * Tests EpochSplitter, which is fed one line at a time through next() and groups the lines into
 * epochs by the time in their sentences. For each line it reports whether the line starts an
 * epoch, the epoch's offset in milliseconds on a timeline that never goes back, and whether a new
 * time base begins there. epochsOf writes such a stream as compact text, so one comparison checks
 * a whole hand-made split. startPass carries the timeline on into a further pass. Recorded
 * receiver logs are checked when their fixtures folder exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nmea/epoch_splitter.h"

using namespace korvane::nmea;

namespace {

// The epochs of `lines` written out flat: each epoch as its offset in ms and
// its count of lines ("0x3"), a new time base marked with "!", so that one
// comparison shows the whole split.
std::string epochsOf(EpochSplitter& splitter, const std::vector<std::string>& lines)
{
    std::string out;
    long long offset = 0;
    int count = 0;
    bool newBase = false;
    // An epoch is written only if it holds lines, so an empty input gives "" and a start on the
    // very first line writes nothing before it.
    auto flush = [&] {
        if (count == 0)
            return;
        if (!out.empty())
            out += ' ';
        out += (newBase ? "!" : "") + std::to_string(offset) + "x" + std::to_string(count);
    };
    for (const auto& line : lines) {
        const LineEpoch e = splitter.next(line);
        // The previous epoch is written before the counter restarts, so the "!" mark lands on the
        // epoch that begins the new base, not on the one before it.
        if (e.startsEpoch) {
            flush();
            count = 0;
            newBase = e.newTimeBase;
        }
        // Taken from every line, so the text shows the offset of an epoch's last line.
        offset = e.offsetMs;
        ++count;
    }
    // The last epoch is followed by no start, so it is written here.
    flush();
    return out;
}

// A fresh splitter for each call, so state left by one case cannot move the offsets of the next.
std::string epochsOf(const std::vector<std::string>& lines)
{
    EpochSplitter splitter;
    return epochsOf(splitter, lines);
}

TEST(EpochSplitter, HandMadeRecordings)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* epochs;
    };
    // Going back: 120000 is 0 and 120002 is 2000, so the step is 2000; 115000 is earlier and
    // starts a new base at 2000 + 2000 = 4000, and 115001 follows at 5000. An hour's jump
    // (3600000) keeps the base, but 120000.1 is more than an hour after 110000 and starts one at
    // 3600000 + 3600000.
    const Case cases[] = {
        { "GSV and GSA after a GGA belong to its epoch",
            { "$GPGGA,120000,,,,,0,00,,,M,,M,,", "$GPGSA,A,1,,,,,,,,,,,,,,,", "$GPGSV,1,1,00",
                "$GPRMC,120000,V,,,,,,,010124,,", "$GPGGA,120001,,,,,0,00,,,M,,M,,", "$GPGSV,1,1,00" },
            "0x4 1000x2" },
        { "untimed lines before the first time go with the first epoch",
            { "# a comment", "$PMTK010,001*2E", "$GPGGA,120000,,,,,0,00,,,M,,M,,",
                "$GPGGA,120000.5,,,,,0,00,,,M,,M,," },
            "0x3 500x1" },
        { "midnight passes without a new time base",
            { "$GPGGA,235958,,,,,0,00,,,M,,M,,", "$GPGGA,235959,,,,,0,00,,,M,,M,,", "$GPGGA,000000,,,,,0,00,,,M,,M,,",
                "$GPGGA,000001,,,,,0,00,,,M,,M,," },
            "0x1 1000x1 2000x1 3000x1" },
        { "midnight with the dates of RMC",
            { "$GPRMC,235959,A,,,,,,,311224,,", "$GPGGA,000000,,,,,0,00,,,M,,M,,", "$GPRMC,000000,A,,,,,,,010125,,",
                "$GPRMC,000001,A,,,,,,,010125,," },
            "0x1 1000x2 2000x1" },
        { "a date a day later at the same time of day is a jump",
            { "$GPRMC,120000,A,,,,,,,010125,,", "$GPRMC,120001,A,,,,,,,010125,,", "$GPRMC,120002,A,,,,,,,020125,," },
            "0x1 1000x1 !2000x1" },
        { "time going back starts a new time base one step on",
            { "$GPGGA,120000,,,,,0,00,,,M,,M,,", "$GPGGA,120002,,,,,0,00,,,M,,M,,", "$GPGGA,115000,,,,,0,00,,,M,,M,,",
                "$GPGGA,115001,,,,,0,00,,,M,,M,," },
            "0x1 2000x1 !4000x1 5000x1" },
        { "a jump of more than an hour starts one too, a jump of an hour does not",
            { "$GPGGA,100000,,,,,0,00,,,M,,M,,", "$GPGGA,110000,,,,,0,00,,,M,,M,,",
                "$GPGGA,120000.1,,,,,0,00,,,M,,M,," },
            "0x1 3600000x1 !7200000x1" },
        { "a sentence with a wrong checksum has no time of its own",
            { "$GPGGA,120000,,,,,0,00,,,M,,M,,*65", "$GPGGA,120005,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*00",
                "$GPGGA,120001,,,,,0,00,,,M,,M,," },
            "0x2 1000x1" },
        { "no times at all: one epoch", { "$GPGSV,1,1,00", "$GPVTG,054.7,T,034.4,M,005.5,N,,K", "text" }, "0x3" },
        { "GLL, ZDA and GNS of any talker are timed",
            { "$GPGLL,4023.86,N,00339.16,W,214350,V,S", "$GNZDA,214351,14,06,2005,,", "$GLGNS,214352,,,,,N,00,,,,,",
                "$BDGSV,1,1,00" },
            "0x1 1000x1 2000x2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(epochsOf(c.lines), c.epochs) << c.what;
}

TEST(EpochSplitter, ANewPassFollowsTheLastEpochByOneStep)
{
    EpochSplitter splitter;
    const std::vector<std::string> pass { "# head", "$GPGGA,120000,,,,,0,00,,,M,,M,,",
        "$GPGGA,120000.2,,,,,0,00,,,M,,M,," };
    EXPECT_EQ(epochsOf(splitter, pass), "0x2 200x1");
    // The first pass ended at 200 with a step of 200, so the next pass starts at 400; its untimed
    // "# head" line joins that epoch, giving "400x2".
    splitter.startPass();
    EXPECT_EQ(epochsOf(splitter, pass), "400x2 600x1");
    splitter.startPass();
    EXPECT_EQ(epochsOf(splitter, pass), "800x2 1000x1");
}

// Opened in binary mode with a trailing CR removed, so CR LF and LF logs give the same lines; a
// last line without a newline is still kept.
std::vector<std::string> linesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(EpochSplitter, RealReceiverLogs)
{
    // A path given by the build; without the folder the test is skipped rather than failed.
    const std::filesystem::path folder = KORVANE_FIXTURES;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "recorded receiver logs not found at " << folder << "; epochs of real logs not tested";
    struct Case {
        const char* file;
        std::size_t lines;
        int epochs;
        int newBases;
        long long lastOffsetMs;
        const char* firstEpochs; // the first three, as above
    };
    const Case cases[] = {
        // RMC and ZDA of 08:14:11 first, then GGA, GSA, RMC, ZDA each second.
        { "bu353-glonass.log", 121, 19, 0, 18000, "0x13 1000x5 2000x5" },
        // Every two seconds; RMB, GSA, GSV, BOD and Garmin's own lines between.
        { "garmin-geko201.log", 224, 18, 0, 34000, "0x23 2000x12 4000x12" },
        // Five epochs near midnight of 1980-01-05, then 08:14:33 a week later
        // (a new time base); the RMC beside it learns the date of 2008.
        { "mtk-3301.log", 78, 11, 1, 10408, "0x27 999x4 1999x4" },
        // Five epochs a second; the satellites in view come with some.
        { "quectel-l76k-nmea.log", 2296, 151, 0, 30000, "0x25 200x16 400x15" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto lines = linesOf(folder / c.file);
        // Checks that the file read is the one the expected counts describe.
        ASSERT_EQ(lines.size(), c.lines);
        EpochSplitter splitter;
        int epochs = 0, bases = 0;
        // Starts below any offset, so the first line always passes the check below.
        long long last = -1;
        std::string first;
        for (const auto& line : lines) {
            const LineEpoch e = splitter.next(line);
            EXPECT_GE(e.offsetMs, last) << "the timeline never goes back: " << line;
            if (e.startsEpoch) {
                ++epochs;
                bases += e.newTimeBase ? 1 : 0;
            }
            last = e.offsetMs;
        }
        EXPECT_EQ(epochs, c.epochs);
        EXPECT_EQ(bases, c.newBases);
        EXPECT_EQ(last, c.lastOffsetMs);
        // A second splitter, because the first has already been advanced through the whole log.
        EpochSplitter again;
        const std::string shown = epochsOf(again, lines);
        std::size_t cut = 0;
        // Stops at the third blank, so the prefix holds the first three epochs; with fewer, find
        // gives npos and substr keeps the whole text.
        for (int i = 0; i < 3 && cut != std::string::npos; ++i)
            cut = shown.find(' ', cut + 1);
        EXPECT_EQ(shown.substr(0, cut), c.firstEpochs);
    }
}

} // namespace
