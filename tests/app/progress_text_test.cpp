/*
 * Checks the wording of playback progress. progressText builds one line from the line count, an
 * optional total, a recorded time and optional seconds left, and leaves out each unknown part.
 * durationText renders the seconds left, and recordedTime pulls hh:mm:ss from timed NMEA sentences
 * of any talker.
 */
#include "app/progress_text.h"

#include <gtest/gtest.h>

namespace korvane::app {
namespace {

TEST(ProgressText, SaysWhatIsKnownAndLeavesOutTheRest)
{
    struct Case {
        ProgressFigures figures;
        const char* text;
    };
    // Percentages are cut down, so 1234 of 5000 (24.68) shows 24%. A count past the total shows
    // 100%, and a total of 0 is left out like an unknown one.
    const Case cases[] = {
        { { 0, std::nullopt, "", std::nullopt }, "line 0" },
        { { 1234, 5000, "12:35:19", 125.0 }, "line 1234 of 5000 (24%), recorded 12:35:19, 2 min 5 s left" },
        { { 1234, std::nullopt, "12:35:19", std::nullopt }, "line 1234, recorded 12:35:19" },
        { { 7, 10, "", std::nullopt }, "line 7 of 10 (70%)" },
        { { 10, 10, "23:59:59", 0.0 }, "line 10 of 10 (100%), recorded 23:59:59, 0 s left" },
        // A file that grew meanwhile: never beyond the whole.
        { { 12, 10, "", std::nullopt }, "line 12 of 10 (100%)" },
        { { 3, 0, "", std::nullopt }, "line 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.figures), c.text);
}

TEST(ProgressText, DurationsRoundUpToTheSecond)
{
    // Seconds round up first, so 0.2 gives 1 s and 59.5 gives 1 min 0 s. From an hour on, seconds
    // are dropped and minutes take two digits, so 3725 gives 1 h 02 min; negative values give 0 s.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0 s" },
        { 0.2, "1 s" },
        { 59.0, "59 s" },
        { 59.5, "1 min 0 s" },
        { 125.0, "2 min 5 s" },
        { 3599.0, "59 min 59 s" },
        { 3600.0, "1 h 00 min" },
        { 3725.0, "1 h 02 min" },
        { 36000.0, "10 h 00 min" },
        { -3.0, "0 s" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(durationText(seconds), text) << seconds;
}

TEST(ProgressText, RecordedTimeFromEachTimedSentenceOfAnyTalker)
{
    // The time field must be six digits with a valid hour, optionally followed by a fraction that
    // is dropped. GLL carries it in its fifth field, and sentences with no time field, an empty
    // one or a cut-short one give none.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", "12:35:19" },
        { "$GNRMC,001122.50,A,5352.082,N,01043.120,E,0.0,0.0,101004,,,A*00", "00:11:22" },
        { "$GLGNS,235959.00,5352.082,N,01043.120,E,AN,10,0.9,10,44,,*00", "23:59:59" },
        { "$GPZDA,201530.00,04,07,2002,00,00*60", "20:15:30" },
        { "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D", "22:54:44" },
        { "$GPGGA,,,,,,0,00,,,M,,M,,*66", std::nullopt }, // no time yet
        { "$GPGGA,1235,4807.038,N*00", std::nullopt }, // too short
        { "$GPGGA,12a519,4807.038,N*00", std::nullopt },
        { "$GPGGA,256000,4807.038,N*00", std::nullopt }, // no such hour
        { "$GPGGA,123519x,4807.038,N*00", std::nullopt },
        { "$GPGSV,3,1,11,03,03,111,00*74", std::nullopt },
        { "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48", std::nullopt },
        { "$PGRME,15.0,M,45.0,M,25.0,M*1C", std::nullopt },
        { "!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C", std::nullopt },
        { "$GPGLL,4916.45,N", std::nullopt },
        { "just text", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [sentence, time] : cases)
        EXPECT_EQ(recordedTime(sentence), time) << sentence;
}

} // namespace
} // namespace korvane::app
