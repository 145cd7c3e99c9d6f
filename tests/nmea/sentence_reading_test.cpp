#include <gtest/gtest.h>

#include <string>

#include "nmea/sentence_reading.h"

using namespace korvane::nmea;

namespace {

// A reading written out flat, so that one comparison shows every field.
std::string described(const Reading& r)
{
    static const char* kinds[] = { "other", "gga", "vtg", "rmc" };
    std::string out = kinds[static_cast<int>(r.kind)];
    if (r.position)
        out += " pos " + r.position->latitude + r.position->latitudeHemisphere + " " + r.position->longitude
            + r.position->longitudeHemisphere;
    if (r.fix)
        out += " fix '" + r.fix->time + "' q" + std::to_string(r.fix->quality) + " sats '" + r.fix->satellites
            + "' hdop " + std::to_string(r.fix->hdop) + " alt " + std::to_string(r.fix->altitude) + r.fix->altitudeUnit;
    if (r.motion)
        out += " kmh " + std::to_string(r.motion->speedKmh) + " course " + std::to_string(r.motion->course);
    return out;
}

TEST(SentenceReading, ReadsEachKindIntoItsFields)
{
    struct Case {
        const char* sentence;
        const char* reading;
    };
    const Case cases[] = {
        { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D",
            "gga pos 5352.082N 01043.120E fix '12:35:19' q1.000000 sats '04' hdop 0.500000 alt 0.000000M" },
        // Empty position fields shift the fixed offsets: the separators are
        // read as hemispheres and the satellites land on ",,".
        { "$GPGGA,,,,,,0,00,,,M,,M,,", "gga pos , 0 fix '' q0.000000 sats ',,' hdop 0.000000 alt 0.000000M" },
        { "$GNGGA,092750.000,5321.6802,N,00630.3372,W,2,08,1.03,61.7,M,55.2,M,,",
            "gga pos 5321.6802N 00630.3372W fix '09:27:50' q2.000000 sats '08' hdop 1.030000 alt 61.700000M" },
        // The km/h field wins unless the knots say clearly more.
        { "$GPVTG,360.0,T,,M,16,N,30,K", "vtg kmh 30.000000 course 360.000000" },
        { "$GPVTG,054.7,T,034.4,M,005.5,N,,K", "vtg kmh 10.000000 course 54.700000" },
        { "$GPVTG,10.0,T,,M,16,N,5,K", "vtg kmh 30.000000 course 10.000000" },
        // Knots as whole km/h: 16 x 1.852 = 29.6.
        { "$GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,",
            "rmc pos 5352.082N 01043.120E kmh 30.000000 course 360.000000" },
        // Decimal knots as the simulation now writes them: 54.0 x 1.852 = 100.008.
        { "$GPRMC,123519,A,5352.082,N,01043.120,E,54.0,90.0,101004,,",
            "rmc pos 5352.082N 01043.120E kmh 100.000000 course 90.000000" },
        { "$GPVTG,90.0,T,,M,135.0,N,250,K", "vtg kmh 250.000000 course 90.000000" },
        { "$GPGSV,1,1,20,5,17,9,7", "other" },
        { "$PGRMC,1,2", "other" },
        { "", "other" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(parse(c.sentence)), c.reading) << c.sentence;
}

} // namespace

namespace {

// The window reads every dialect the receiver writes: whatever the talker,
// a sentence of NMEA 4.11 with its extra fields reads as the classic one.
TEST(SentenceReading, EveryDialectAndTalkerReadsAsTheClassicSentence)
{
    struct Case {
        const char* classic;
        const char* other;
    };
    const Case cases[] = {
        { "$GPGGA,123527,5351.9976,N,01043.2708,E,2,11,1.5,540,M,3.0,M,1,10",
            "$GNGGA,123527,5351.9976,N,01043.2708,E,2,11,1.5,540,M,3.0,M,1,10" },
        { "$GPGGA,123519,5352.0820,N,01043.1200,E,1,04,.5,0,M,3.0,M,,",
            "$IIGGA,123519,5352.0820,N,01043.1200,E,1,04,.5,0,M,3.0,M,," },
        { "$GPRMC,123527,A,5351.9976,N,01043.2708,E,64.8,135.0,101004,,",
            "$GNRMC,123527,A,5351.9976,N,01043.2708,E,64.8,135.0,101004,,,D,S" },
        { "$GPRMC,123527,A,5351.9976,N,01043.2708,E,64.8,135.0,101004,,",
            "$GLRMC,123527,A,5351.9976,N,01043.2708,E,64.8,135.0,101004,,,S,S" },
        { "$GPVTG,135.0,T,,M,64.8,N,120,K", "$GNVTG,135.0,T,,M,64.8,N,120,K,D" },
        { "$GPVTG,45.0,T,,M,135.0,N,250,K", "$GAVTG,45.0,T,,M,135.0,N,250,K,S" },
        { "$GPVTG,360.0,T,,M,16.2,N,30,K", "$GBVTG,360.0,T,,M,16.2,N,30,K,A" },
    };
    for (const auto& c : cases) {
        const Reading classic = parse(c.classic);
        ASSERT_NE(classic.kind, SentenceKind::Other) << c.classic;
        EXPECT_EQ(described(parse(c.other)), described(classic)) << c.other;
    }
    // A GGA marked simulated says its quality as written.
    EXPECT_EQ(parse("$GNGGA,123519,5352.0820,N,01043.1200,E,8,04,.5,0,M,3.0,M,,").fix->quality, 8);
    // The sentences the window does not show read as nothing.
    for (const char* other :
        { "$GNGNS,123519,5352.0820,N,01043.1200,E,AAAA,04,.5,0,3.0,,,S", "$GNGLL,5352.0820,N,01043.1200,E,123519,A,A",
            "$GNZDA,123519,10,10,2004,,", "$GNHDT,360.0,T", "$GNGSA,A,3,08,,,,,,,,,,,,.9,.5,.8,1",
            "$GAGSV,1,1,04,23,79,118,60,04,77,180,37,01,52,304,24,20,46,211,22,7" })
        EXPECT_EQ(parse(other).kind, SentenceKind::Other) << other;
}

} // namespace
