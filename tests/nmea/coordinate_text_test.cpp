#include <gtest/gtest.h>

#include <string>

#include "nmea/coordinate_text.h"
#include "receiver/motion.h"

using namespace korvane::nmea;

namespace {

struct MoveCase {
    const char* why;
    const char* latitude; // as Text2 holds it
    const char* longitude; // as Text3 holds it
    int speedKmh;
    int seconds;
    int course;
    const char* newLatitude;
    const char* newLongitude;
};

// The fields read as degrees, moved, and written anew with the letters of
// the fields moved from.
std::string moved(const MoveCase& c)
{
    Position from { splitCoordinate(c.latitude), splitCoordinate(c.longitude) };
    Position to = written(korvane::receiver::moved(degreesOf(from), (c.speedKmh / 3600.0) * c.seconds, c.course), from);
    return joined(to.latitude) + " " + joined(to.longitude);
}

TEST(CoordinateText, MovedFieldsNorthEastOfZero)
{
    const MoveCase cases[] = {
        { "north", "N5352.082", "E01043.120", 30, 1, 360, "N5352.0864", "E01043.120" },
        { "east: the latitude passes through 15 digits and is cut", "N5352.082", "E01043.120", 30, 1, 90, "N5352.0819",
            "E01043.127" },
        { "written anew from degrees, 15 digits are cut, not rounded", "N5352.082", "E01043.120", 0, 1, 90,
            "N5352.0819", "E01043.120" },
        { "minutes 3.29 get a leading zero", "N5305.5", "E00959.990", 250, 59, 180, "N5303.2917", "E00959.989" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(moved(c), std::string(c.newLatitude) + " " + c.newLongitude) << c.why;
}

TEST(CoordinateText, MovedFieldsRespectTheHemisphereLetters)
{
    // 250 km/h for 59 s is 4.0972 km: 0.0368 degrees of latitude.
    const MoveCase cases[] = {
        { "written anew in the south-west keeps the letters", "S5352.082", "W01043.120", 0, 1, 90, "S5352.0819",
            "W01043.120" },
        { "north lowers an S latitude", "S5352.082", "W01043.120", 30, 1, 360, "S5352.0775", "W01043.120" },
        { "east lowers a W longitude", "S5352.082", "W01043.120", 30, 1, 90, "S5352.0819", "W01043.112" },
        { "south raises an S latitude", "S5352.082", "E01043.120", 30, 1, 180, "S5352.0864", "E01043.120" },
        { "west raises a W longitude", "N5352.082", "W01043.120", 30, 1, 270, "N5352.0819", "W01043.127" },
        { "S latitude below 1 degree moving north", "S0030.000", "E01043.120", 250, 59, 360, "S0027.7917",
            "E01043.120" },
        { "equator crossed northwards: S becomes N, from 0", "S0000.060", "E01043.120", 250, 59, 360, "N0002.1482",
            "E01043.120" },
        { "equator crossed southwards: N becomes S", "N0000.060", "E01043.120", 250, 59, 180, "S0002.1482",
            "E01043.120" },
        { "W longitude moving east", "N5352.082", "W00010.000", 250, 59, 90, "N5352.0819", "W00006.254" },
        { "prime meridian crossed eastwards: W becomes E", "N5352.082", "W00000.060", 250, 59, 90, "N5352.0819",
            "E00003.685" },
        { "prime meridian crossed westwards: E becomes W", "N5352.082", "E00000.060", 250, 59, 270, "N5352.0819",
            "W00003.685" },
        { "east over 180 wraps to W", "N0000.000", "E17959.990", 250, 59, 90, "N0000", "W17957.801" },
        { "west over 180 wraps to E; due west keeps the latitude", "N0000.000", "W17959.990", 250, 59, 270, "N0000",
            "E17957.801" },
        { "the latitude stops at 90 north, the longitude stays", "N8959.990", "E01043.120", 250, 59, 360, "N9000",
            "E01043.120" },
        { "the latitude stops at 90 south, the longitude stays", "S8959.990", "E01043.120", 250, 59, 180, "S9000",
            "E01043.120" },
        { "at the pole the longitude stays", "N9000", "E01043.120", 250, 59, 360, "N9000", "E01043.120" },
        { "landing on 0 keeps the letter", "S0000.000", "W00000.000", 0, 1, 360, "S0000", "W00000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(moved(c), std::string(c.newLatitude) + " " + c.newLongitude) << c.why;
}

TEST(CoordinateText, WritesFieldsCutToNineCharacters)
{
    const std::pair<double, const char*> latitudes[] = {
        { 53, "5300" }, // whole degrees: no decimal point
        { 53.5, "5330" }, // whole minutes too
        { 5.5, "0530" }, // "0" in front below 10
        { 0.5, "0030" }, // below 1 degree: StrNumber writes ".5"
        { 0.00001, "0000.0006" }, // exponent form in StrNumber: 1E-05
        { 1e-9, "0000.0000" }, // minutes below 1E-4
        { 90, "9000" }, // the pole
        { 53.999999999999, "5359.9999" }, // cut, not rounded to 5400
    };
    for (const auto& [degrees, field] : latitudes)
        EXPECT_EQ(latitudeField(degrees), field) << degrees;

    const std::pair<double, const char*> longitudes[] = {
        { 10, "01000" }, // exactly 10 degrees
        { 9.99975, "00959.985" }, // "00" in front below 10
        { 100.25, "10015" },
        { 179.999999, "17959.999" },
        { 0.5, "00030" },
    };
    for (const auto& [degrees, field] : longitudes)
        EXPECT_EQ(longitudeField(degrees), field) << degrees;
}

TEST(CoordinateText, ReadsSignedDegreesByTheLeadingNumberRule)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        double north, east;
    };
    const Case cases[] = {
        { "N5352.082", "E01043.120", 53 + 52.082 / 60, 10 + 43.12 / 60 },
        { "S3352.5", "W07012.3", -(33 + 52.5 / 60), -(70 + 12.3 / 60) },
        { "N48", "E011", 48, 11 }, // degrees only
        { "N0000.000", "W00000", 0, 0 },
    };
    for (const auto& c : cases) {
        const korvane::receiver::GeoPosition at
            = degreesOf({ splitCoordinate(c.latitude), splitCoordinate(c.longitude) });
        EXPECT_DOUBLE_EQ(at.latitude, c.north) << c.latitude;
        EXPECT_DOUBLE_EQ(at.longitude, c.east) << c.longitude;
    }
}

} // namespace
