/*
 * Tests the reading and rewriting of NMEA time fields from nmea/sentence_time.h. `described`
 * flattens an optional SentenceTime into one string, so a single comparison covers the time, the
 * date and the no-time case. The first test reads GGA, RMC, ZDA, GLL and GNS lines and expects
 * nothing from bad checksums, bad times or untimed kinds. The second checks that `retimed`
 * replaces time, date and checksum and passes other lines through. The third feeds `retimed`
 * output back into `sentenceTime` and expects the same instant.
 */
#include <gtest/gtest.h>

#include <string>

#include "nmea/sentence_time.h"

using namespace korvane;
using namespace korvane::nmea;

namespace {

// "hh:mm:ss.mmm", then " dNNNNN" when a date was read; "-" for no time.
std::string described(const std::optional<SentenceTime>& t)
{
    // A missing reading becomes "-", so expected strings can say "no time" like any other value.
    if (!t)
        return "-";
    char buffer[32];
    // Worked example: msOfDay 45319000 gives s = 45319, so 45319 / 3600 = 12, 45319 / 60 % 60 = 35
    // and 45319 % 60 = 19, which prints 12:35:19.000.
    const long long s = t->msOfDay / 1000;
    std::snprintf(
        buffer, sizeof buffer, "%02lld:%02lld:%02lld.%03lld", s / 3600, s / 60 % 60, s % 60, t->msOfDay % 1000);
    std::string out = buffer;
    // The day is filled only for kinds that carry a date, such as RMC and ZDA, so GGA cases expect
    // no " d" suffix.
    if (t->day)
        out += " d" + std::to_string(*t->day);
    return out;
}

TEST(SentenceTime, ReadsTheTimeAndDateOfEachTimedSentence)
{
    const long long may26of2014 = daysFromCivil(2014, 5, 26);
    // Every dated expectation below is built from this day count, so ASSERT stops the test before
    // those cases could pass or fail for the wrong reason.
    ASSERT_EQ(may26of2014, 16216) << "days since 1970-01-01";
    const std::string d2014 = " d" + std::to_string(may26of2014);
    struct Case {
        const char* line;
        std::string expected;
    };
    const Case cases[] = {
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D", "12:35:19.000" },
        { "$GNRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A*74", "08:14:11.000" + d2014 },
        { "$GPZDA,081411.000,26,05,2014,,*5D", "08:14:11.000" + d2014 },
        { "$GPGLL,4023.8600,N,00339.1630,W,214350,V,S*57", "21:43:50.000" },
        { "$GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,*70", "01:40:35.000" },
        { "$GPGGA,235946.005,8960.000000,N,00000.000000,E,0,0,,137.000,M,13.000,M,,*49", "23:59:46.005" },
        { "$GNGGA,055234.2,4739.71890,N,12219.58362,W,1,09,1.2,45.6,M,-17.5,M,,", "05:52:34.200" },
        // A date from the 1980s, as old receivers still write after a reset.
        { "$GPRMC,235946.005,V,8960.000000,N,00000.000000,E,0.000,0.00,050180,,,N*47",
            "23:59:46.005 d" + std::to_string(daysFromCivil(1980, 1, 5)) },
        // No time read: a wrong checksum, an empty or bad time, untimed kinds.
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*00", "-" },
        { "$GPGGA,,,,,,0,00,,,M,,M,,*66", "-" },
        { "$GPGGA,256000,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,", "-" },
        { "$GPGGA,12351,5352.082,N", "-" },
        { "$GPGSV,3,1,09,01,19,319,41,02,17,093,40,04,09,049,37,05,60,046,49*77", "-" },
        { "$PGRMZ,2282,f,3*21", "-" },
        { "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", "-" },
        { "# Date: 2014-05-23", "-" },
        { "", "-" },
        // A ZDA without its date fields still has its time.
        { "$GPZDA,081411.000,,,,,", "08:14:11.000" },
    };
    // Streaming the line names the failing case, since all cases share one EXPECT.
    for (const auto& c : cases)
        EXPECT_EQ(described(sentenceTime(c.line)), c.expected) << c.line;
}

TEST(SentenceTime, RetimedRewritesEveryTimeAndDateFieldAndTheChecksum)
{
    const long long at = 1797506553456; // 2026-12-17 11:22:33.456 UTC
    struct Case {
        const char* line;
        const char* expected;
    };
    // The new time keeps the field's own precision and cuts the rest: .456 becomes .45 in the GNS
    // and .4 in the RMC, and a whole-second GGA gets no fraction.
    const Case cases[] = {
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D",
            "$GPGGA,112233,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*50" },
        { "$GNRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A*74",
            "$GNRMC,112233.456,A,5541.1955,N,03737.2872,E,0.60,301.29,171226,,,A*7B" },
        { "$GPGLL,4023.8600,N,00339.1630,W,214350,V,S*57", "$GPGLL,4023.8600,N,00339.1630,W,112233,V,S*56" },
        { "$GPZDA,081411.000,26,05,2014,,*5D", "$GPZDA,112233.456,17,12,2026,,*52" },
        { "$GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,*70",
            "$GNGNS,112233.45,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,*72" },
        { "$GPRMC,235959.5,V,,,,,,,,,,N*49", "$GPRMC,112233.4,V,,,,,,,,,,N*49" },
        // A wrong checksum stays wrong; no checksum stays none.
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*00",
            "$GPGGA,112233,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*0D" },
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,",
            "$GPGGA,112233,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,," },
        // Empty fields stay empty; other lines are sent as they are.
        { "$GPGGA,,,,,,0,00,,,M,,M,,*66", "$GPGGA,,,,,,0,00,,,M,,M,,*66" },
        { "$GPGSV,3,3,09,30,67,294,50*48", "$GPGSV,3,3,09,30,67,294,50*48" },
        { "$PGRMZ,2282,f,3*21", "$PGRMZ,2282,f,3*21" },
        { "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26" },
        { "# a comment, 123519", "# a comment, 123519" },
    };
    // The whole line is compared, so any change outside the time, date and checksum fields fails.
    for (const auto& c : cases)
        EXPECT_EQ(retimed(c.line, at), c.expected) << c.line;
}

TEST(SentenceTime, ARetimedSentenceReadsAsTheTimeItWasGiven)
{
    // Across midnight and a year's end, the date follows the time.
    const long long newYear = daysFromCivil(2027, 1, 1) * msPerDay;
    // The cases fall one second before New Year, exactly on it, 1.5 s after it, and 4321 ms into a
    // leap day.
    const long long cases[] = { newYear - 1000, newYear, newYear + 1500, daysFromCivil(2024, 2, 29) * msPerDay + 4321 };
    for (long long at : cases) {
        // The same RMC is used each time, so only `at` varies, and its old date 260514 must be
        // replaced for the sum below to match.
        const std::string line = retimed("$GNRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A*74", at);
        const auto read = sentenceTime(line);
        ASSERT_TRUE(read.has_value()) << line;
        // value_or(-1) turns a missing date into a negative total, so the comparison fails instead
        // of dereferencing an empty optional.
        EXPECT_EQ(read->day.value_or(-1) * msPerDay + read->msOfDay, at) << line;
    }
}

} // namespace
