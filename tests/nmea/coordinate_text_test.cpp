/*
 * Tests the coordinate fields in both directions. splitCoordinate and degreesOf read fields into
 * signed degrees, with S and W negative. receiver::moved advances those degrees by a distance in
 * kilometres along a course in degrees, and written with joined turns the result back into fields
 * with four decimals of minutes. Hemisphere letters change only when a move crosses the equator,
 * the prime meridian or 180 degrees. latitudeField and longitudeField are also checked on their
 * own for padding and rounding.
 */
#include <gtest/gtest.h>

#include <string>

#include "nmea/coordinate_text.h"
#include "receiver/motion.h"

using namespace korvane::nmea;

namespace {

// A start in field form, a move given as speed, duration and course (90 east, 180 south, 270 west,
// 360 north), and the fields expected after it. why labels a failure.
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
    // The distance is km/h over 3600 times the seconds, in kilometres: 250 km/h for 59 s is 4.0972
    // km. written receives the original fields as well as the new degrees.
    Position to = written(korvane::receiver::moved(degreesOf(from), (c.speedKmh / 3600.0) * c.seconds, c.course), from);
    return joined(to.latitude) + " " + joined(to.longitude);
}

TEST(CoordinateText, MovedFieldsNorthEastOfZero)
{
    // Worked example: 30 km/h for 1 s is 0.00833 km, which is about 0.0045' of latitude at the
    // scale of 4.0972 km to 2.2082'. So 52.082' becomes 52.08649', written as 52.0865.
    const MoveCase cases[] = {
        { "north: 52.08649' rounds up", "N5352.082", "E01043.120", 30, 1, 360, "N5352.0865", "E01043.1200" },
        { "east: the latitude passes through 15 digits and rounds back", "N5352.082", "E01043.120", 30, 1, 90,
            "N5352.0820", "E01043.1276" },
        { "written anew from degrees in the full form", "N5352.082", "E01043.120", 0, 1, 90, "N5352.0820",
            "E01043.1200" },
        { "minutes 3.29 get a leading zero", "N5305.5", "E00959.990", 250, 59, 180, "N5303.2918", "E00959.9900" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(moved(c), std::string(c.newLatitude) + " " + c.newLongitude) << c.why;
}

TEST(CoordinateText, MovedFieldsRespectTheHemisphereLetters)
{
    // 250 km/h for 59 s is 4.0972 km: 0.0368 degrees of latitude.
    const MoveCase cases[] = {
        { "written anew in the south-west keeps the letters", "S5352.082", "W01043.120", 0, 1, 90, "S5352.0820",
            "W01043.1200" },
        { "north lowers an S latitude", "S5352.082", "W01043.120", 30, 1, 360, "S5352.0775", "W01043.1200" },
        { "east lowers a W longitude", "S5352.082", "W01043.120", 30, 1, 90, "S5352.0820", "W01043.1124" },
        { "south raises an S latitude", "S5352.082", "E01043.120", 30, 1, 180, "S5352.0865", "E01043.1200" },
        { "west raises a W longitude", "N5352.082", "W01043.120", 30, 1, 270, "N5352.0820", "W01043.1276" },
        { "S latitude below 1 degree moving north", "S0030.000", "E01043.120", 250, 59, 360, "S0027.7918",
            "E01043.1200" },
        { "equator crossed northwards: S becomes N, from 0", "S0000.060", "E01043.120", 250, 59, 360, "N0002.1482",
            "E01043.1200" },
        { "equator crossed southwards: N becomes S", "N0000.060", "E01043.120", 250, 59, 180, "S0002.1482",
            "E01043.1200" },
        { "W longitude moving east", "N5352.082", "W00010.000", 250, 59, 90, "N5352.0820", "W00006.2550" },
        { "prime meridian crossed eastwards: W becomes E", "N5352.082", "W00000.060", 250, 59, 90, "N5352.0820",
            "E00003.6850" },
        { "prime meridian crossed westwards: E becomes W", "N5352.082", "E00000.060", 250, 59, 270, "N5352.0820",
            "W00003.6850" },
        { "east over 180 wraps to W", "N0000.000", "E17959.990", 250, 59, 90, "N0000.0000", "W17957.8018" },
        { "west over 180 wraps to E; due west keeps the latitude", "N0000.000", "W17959.990", 250, 59, 270,
            "N0000.0000", "E17957.8018" },
        // 2.2082' of latitude: 0.0100' up to the pole, 2.1982' down the other side.
        { "over the north pole: back down on the meridian 180 degrees round", "N8959.990", "E01043.120", 250, 59, 360,
            "N8957.8018", "W16916.8800" },
        { "over the south pole likewise", "S8959.990", "E01043.120", 250, 59, 180, "S8957.8018", "W16916.8800" },
        { "from the pole itself", "N9000", "E01043.120", 250, 59, 360, "N8957.7918", "W16916.8800" },
        { "landing on 0 keeps the letter", "S0000.000", "W00000.000", 0, 1, 360, "S0000.0000", "W00000.0000" },
    };
    // Worked from the cases: eastwards from E17959.990, 0.010' reaches 180 and the remaining
    // 2.1982' counts back down on the W side, giving W17957.8018. Northwards from S0000.060,
    // 2.2082' passes the equator and ends 2.1482' north. Over a pole, the longitude moves by 180
    // degrees: 10°43.12' minus 180 gives W16916.8800.
    for (const auto& c : cases)
        EXPECT_EQ(moved(c), std::string(c.newLatitude) + " " + c.newLongitude) << c.why;
}

TEST(CoordinateText, WritesEveryFieldInTheFullFormRounded)
{
    // A latitude field is two degree digits, two minute digits, a point and four decimals.
    // Rounding is applied to the minutes and carries into the degrees.
    const std::pair<double, const char*> latitudes[] = {
        { 53, "5300.0000" }, // whole degrees still have a point and four decimals
        { 53.5, "5330.0000" }, // whole minutes too
        { 5.5, "0530.0000" }, // "0" in front below 10
        { 0.5, "0030.0000" }, // below 1 degree
        { 0.00001, "0000.0006" }, // 0.0006'
        { 1e-9, "0000.0000" },
        { 0, "0000.0000" },
        { 90, "9000.0000" }, // the pole
        { 53 + 52.082 / 60, "5352.0820" }, // the default place
        { 53 + 52.08205 / 60, "5352.0821" }, // a half rounds up
        { 53 + 52.08204 / 60, "5352.0820" }, // below the half rounds down, not cut from a longer value
        { 53 + 59.99994 / 60, "5359.9999" },
        { 53 + 59.99995 / 60, "5400.0000" }, // rounds up into the next degree
        { 53.999999999999, "5400.0000" },
        { 89.9999999, "9000.0000" },
    };
    for (const auto& [degrees, field] : latitudes)
        EXPECT_EQ(latitudeField(degrees), field) << degrees;

    // A longitude field has three degree digits. 180 itself is written as 18000.0000 rather than
    // wrapped.
    const std::pair<double, const char*> longitudes[] = {
        { 10, "01000.0000" }, // exactly 10 degrees
        { 10 + 43.12 / 60, "01043.1200" }, // the default place
        { 9.99975, "00959.9850" }, // "00" in front below 10; the same resolution as the latitude
        { 100.25, "10015.0000" },
        { 179.999999, "17959.9999" },
        { 179 + 59.99995 / 60, "18000.0000" }, // rounds up to 180
        { 180, "18000.0000" },
        { 0.5, "00030.0000" },
        { 0, "00000.0000" },
    };
    for (const auto& [degrees, field] : longitudes)
        EXPECT_EQ(longitudeField(degrees), field) << degrees;
}

TEST(CoordinateText, ReadsSignedDegreesByTheLeadingNumberRule)
{
    // north and east are the expected signed degrees, negative for S and W.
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
    // Minutes are divided by 60 and added to the degrees, and the letter sets the sign: S3352.5
    // gives -(33 + 52.5 / 60). A field holding only degrees, such as N48 or E011, reads as whole
    // degrees.
    for (const auto& c : cases) {
        const korvane::receiver::GeoPosition at
            = degreesOf({ splitCoordinate(c.latitude), splitCoordinate(c.longitude) });
        EXPECT_DOUBLE_EQ(at.latitude, c.north) << c.latitude;
        EXPECT_DOUBLE_EQ(at.longitude, c.east) << c.longitude;
    }
}

} // namespace
