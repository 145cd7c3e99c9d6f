/*
 * Tests each NMEA sentence builder against exact text without checksum. VTG is built from course
 * and km/h. GGA is built from a fix with satellites, HDOP, altitude, speed and a scripted random
 * draw. RMC is built with its status and date. GSV spreads the sky over up to four satellites a
 * message. GSA lists the used satellites with dilution values. fixAt and sat only assemble inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nmea/sentence_builders.h"
#include "platform/fake/fake_random_source.h"

using namespace korvane;
using namespace korvane::nmea;

namespace {

TEST(SentenceBuilders, Vtg)
{
    struct Case {
        int course, kmh;
        const char* sentence;
    };
    // Knots are km/h divided by 1.852 to one decimal, e.g. 30 gives 16.199, written 16.2; course
    // gets one decimal and km/h stays whole.
    const Case cases[] = {
        { 360, 30, "$GPVTG,360.0,T,,M,16.2,N,30,K" }, { 1, 0, "$GPVTG,1.0,T,,M,0.0,N,0,K" },
        { 181, 250, "$GPVTG,181.0,T,,M,135.0,N,250,K" }, // 134.989
        { 90, 100, "$GPVTG,90.0,T,,M,54.0,N,100,K" }, // 53.996
        { 45, 1, "$GPVTG,45.0,T,,M,0.5,N,1,K" }, // 0.540
        { 270, 3, "$GPVTG,270.0,T,,M,1.6,N,3,K" }, // 1.620
        { 180, 10, "$GPVTG,180.0,T,,M,5.4,N,10,K" }, // 5.400
        { 359, 36, "$GPVTG,359.0,T,,M,19.4,N,36,K" }, // 19.438
    };
    for (const auto& c : cases)
        EXPECT_EQ(vtgSentence(c.course, c.kmh), c.sentence) << c.sentence;
}

GgaFix fixAt(const char* time, const char* latitude, const char* longitude, korvane::receiver::FixState fix)
{
    return { time, { splitCoordinate(latitude), splitCoordinate(longitude) }, fix };
}

TEST(SentenceBuilders, Gga)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        int satellites;
        float hdop;
        int altitude, kmh;
        float random;
        const char* sentence;
    };
    // HDOP below 1 loses its leading zero (".5") and whole values drop the decimals ("10", "0");
    // worked D-GPS fields: 10 × 0.75 gives age 7 and 30 / 12 gives station 2, 10 × 0.99999994
    // gives 9 and 250 / 12 gives 20.
    const Case cases[] = {
        { "N5352.082", "E01043.120", 4, 0.5f, 0, 30, 0.5f, "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,," },
        { "S3352.5", "W07012.25", 3, 10, 2000, 30, 0.5f, "$GPGGA,123519,3352.5,S,07012.25,W,1,03,10,2000,M,3.0,M,," },
        // Two or fewer satellites: no fix.
        { "N5352.082", "E01043.120", 2, 1.5f, -2000, 30, 0.5f,
            "$GPGGA,123519,5352.082,N,01043.120,E,0,02,1.5,-2000,M,3.0,M,," },
        { "N5352.082", "E01043.120", 0, 0, -50, 30, 0.5f, "$GPGGA,123519,5352.082,N,01043.120,E,0,00,0,-50,M,3.0,M,," },
        { "N5352.082", "E01043.120", 10, 0.5f, 50, 30, 0.5f,
            "$GPGGA,123519,5352.082,N,01043.120,E,1,10,.5,50,M,3.0,M,," },
        // 11 and 12: D-GPS with an age of floor(10 r) and station floor(kmh / 12).
        { "N5352.082", "E01043.120", 11, 0.5f, 0, 30, 0.75f,
            "$GPGGA,123519,5352.082,N,01043.120,E,2,11,.5,0,M,3.0,M,7,2" },
        { "N5352.082", "E01043.120", 12, 0.5f, 0, 250, 0.99999994f,
            "$GPGGA,123519,5352.082,N,01043.120,E,2,12,.5,0,M,3.0,M,9,20" },
        { "N5352.082", "E01043.120", 12, 0.5f, 0, 0, 0.0f,
            "$GPGGA,123519,5352.082,N,01043.120,E,2,12,.5,0,M,3.0,M,0,0" },
    };
    for (const auto& c : cases) {
        // Each case gets its own source holding its one scripted value.
        platform::ScriptedRandomSource random({ c.random });
        // fixStateFor decides the quality field: in these cases 2 or fewer satellites give 0, 3 to
        // 10 give 1, and 11 and 12 give 2.
        const GgaFix fix = fixAt("123519", c.latitude, c.longitude, korvane::receiver::fixStateFor(c.satellites));
        EXPECT_EQ(ggaSentence(fix, c.satellites, c.hdop, c.altitude, c.kmh, random), c.sentence) << c.sentence;
    }
}

TEST(SentenceBuilders, FixQualityOfEachFixState)
{
    using korvane::receiver::FixState;
    EXPECT_EQ(fixQuality(FixState::None), "0");
    EXPECT_EQ(fixQuality(FixState::Gps), "1");
    EXPECT_EQ(fixQuality(FixState::DifferentialGps), "2");
}

TEST(SentenceBuilders, Rmc)
{
    using korvane::receiver::FixState;
    struct Case {
        korvane::receiver::FixState fix;
        int course, kmh, day, month, year;
        const char* sentence;
    };
    // Status is A for both fix states and V without a fix, the position still written; the date is
    // ddmmyy with the year's last two digits, so 2099 gives "99" and 2000 gives "00".
    const Case cases[] = {
        { FixState::Gps, 360, 30, 10, 10, 2004, "$GPRMC,123519,A,5352.082,N,01043.120,E,16.2,360.0,101004,," },
        { FixState::DifferentialGps, 1, 250, 1, 1, 2000, "$GPRMC,123519,A,5352.082,N,01043.120,E,135.0,1.0,010100,," },
        { FixState::None, 181, 0, 31, 12, 2099, "$GPRMC,123519,V,5352.082,N,01043.120,E,0.0,181.0,311299,," },
        { FixState::Gps, 90, 100, 29, 2, 2024, "$GPRMC,123519,A,5352.082,N,01043.120,E,54.0,90.0,290224,," },
    };
    for (const auto& c : cases) {
        const GgaFix fix = fixAt("123519", "N5352.082", "E01043.120", c.fix);
        EXPECT_EQ(rmcSentence(fix, c.course, c.kmh, c.day, c.month, c.year), c.sentence) << c.sentence;
    }
}

SatelliteInView sat(int prn, int elevation, int azimuth, std::optional<int> snr, bool used)
{
    return { prn, elevation, azimuth, snr, used };
}

TEST(SentenceBuilders, Gsv)
{
    struct Case {
        std::vector<SatelliteInView> sky;
        std::vector<std::string> sentences;
    };
    // An empty sky still gives one message with count 00; PRN and elevation take two digits,
    // azimuth three, and a missing signal leaves its field empty. Five satellites need two
    // messages, the fifth alone in the second.
    const Case cases[] = {
        { {}, { "$GPGSV,1,1,00" } },
        { { sat(7, 90, 0, 99, true), sat(30, 0, 359, std::nullopt, false), sat(1, 5, 45, 0, false),
              sat(32, 45, 180, 42, true) },
            { "$GPGSV,1,1,04,07,90,000,99,30,00,359,,01,05,045,00,32,45,180,42" } },
        { { sat(1, 80, 10, 50, true), sat(2, 70, 20, 49, true), sat(3, 60, 30, 48, true), sat(4, 50, 40, 47, true),
              sat(5, 40, 50, 46, true) },
            { "$GPGSV,2,1,05,01,80,010,50,02,70,020,49,03,60,030,48,04,50,040,47", "$GPGSV,2,2,05,05,40,050,46" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsvSentences(c.sky), c.sentences) << c.sentences.front();

    // Twelve used and four more: four messages, numbered 1 to 4 of 4.
    std::vector<SatelliteInView> sixteen;
    for (int prn = 1; prn <= 16; ++prn)
        sixteen.push_back(
            sat(prn, 90 - prn * 5, prn * 20, prn <= 12 ? std::optional<int>(40) : std::nullopt, prn <= 12));
    const auto sentences = gsvSentences(sixteen);
    ASSERT_EQ(sentences.size(), 4u);
    // The last message holds PRNs 13 to 16, whose signal fields are empty because they have no
    // value.
    EXPECT_EQ(sentences[3], "$GPGSV,4,4,16,13,25,260,,14,20,280,,15,15,300,,16,10,320,");
}

TEST(SentenceBuilders, Gsa)
{
    const std::vector<SatelliteInView> sky = { sat(7, 80, 10, 50, true), sat(30, 70, 20, 49, true),
        sat(5, 60, 30, 48, true), sat(13, 50, 40, 47, true), sat(2, 40, 50, 20, false) };
    struct Case {
        int satellites;
        float hdop;
        const char* sentence;
    };
    // Used satellites are listed in sky order in the twelve slots, and unused PRN 2 is left out.
    // In every case here VDOP is 1.6 × HDOP and PDOP their root sum of squares: HDOP 10 gives VDOP
    // 16 and PDOP √356 ≈ 18.9; HDOP .5 gives .8 and .9.
    const Case cases[] = {
        { 4, 0.5f, "$GPGSA,A,3,07,30,05,13,,,,,,,,,.9,.5,.8" },
        { 4, 0, "$GPGSA,A,3,07,30,05,13,,,,,,,,,0,0,0" }, // HDOP 0 as the user set it
        { 4, 10, "$GPGSA,A,3,07,30,05,13,,,,,,,,,18.9,10,16" },
        { 4, 1.5f, "$GPGSA,A,3,07,30,05,13,,,,,,,,,2.8,1.5,2.4" },
        // Without a fix no satellite is listed as used.
        { 2, 0.5f, "$GPGSA,A,1,,,,,,,,,,,,,.9,.5,.8" },
        { 0, 0.5f, "$GPGSA,A,1,,,,,,,,,,,,,.9,.5,.8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsaSentence(c.satellites, sky, c.hdop), c.sentence) << c.sentence;

    // Three used: mode 2 and exactly those three.
    std::vector<SatelliteInView> three = { sat(9, 80, 10, 50, true), sat(10, 70, 20, 49, true),
        sat(11, 60, 30, 48, true), sat(12, 10, 40, std::nullopt, false) };
    // The unused PRN 12 is left out, and exactly three used gives mode 2.
    EXPECT_EQ(gsaSentence(3, three, 1), "$GPGSA,A,2,09,10,11,,,,,,,,,,1.9,1,1.6");

    // Twelve used fill all twelve slots.
    std::vector<SatelliteInView> twelve;
    for (int prn = 21; prn <= 32; ++prn)
        twelve.push_back(sat(prn, 50, 100, 40, true));
    EXPECT_EQ(gsaSentence(12, twelve, 0.5f), "$GPGSA,A,3,21,22,23,24,25,26,27,28,29,30,31,32,.9,.5,.8");
}

} // namespace
