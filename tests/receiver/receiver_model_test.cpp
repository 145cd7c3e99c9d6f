/*
 * Tests the receiver model's starting state, how its FixState follows the satellites in use, and
 * the motion functions that move a position by distance and course. travelled returns position and
 * course, moved returns only the position, and advance moves a model by its speed over a number of
 * seconds; the cases check that all three agree. Pole crossings are covered throughout: the
 * latitude comes back down, the longitude jumps by 180 degrees and the course turns by half a
 * circle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "receiver/motion.h"
#include "receiver/receiver_model.h"

using namespace korvane::receiver;

namespace {

// Kilometres per degree of latitude that the motion functions are expected to use: moving this far
// north adds exactly one degree.
constexpr double kmPerDegree = 111.325;

TEST(ReceiverModel, StartsWhereTheWindowStarts)
{
    // North at 30 km/h, 4 satellites, HDOP 0.5, sea level, at N5352.082
    // E01043.120, on the clock's UTC.
    const ReceiverModel model;
    // North is reported as 360, not 0.
    EXPECT_EQ(model.courseDegrees, 360);
    EXPECT_EQ(model.speedKmh, 30);
    EXPECT_EQ(model.satellitesInUse, 4);
    EXPECT_EQ(model.hdop, 0.5);
    EXPECT_EQ(model.altitudeMetres, 0);
    EXPECT_DOUBLE_EQ(model.position.latitude, 53 + 52.082 / 60);
    EXPECT_DOUBLE_EQ(model.position.longitude, 10 + 43.12 / 60);
    EXPECT_EQ(model.timeSource, TimeSource::ClockUtc);
    EXPECT_EQ(model.fix(), FixState::Gps);
}

TEST(ReceiverModel, TheFixStateFollowsTheSatellitesInUse)
{
    for (int satellites = 0; satellites <= 12; ++satellites) {
        // Thresholds: 0 to 2 satellites give None, 3 to 10 give Gps, and 11 and 12 give
        // DifferentialGps.
        const FixState expected = satellites >= 11 ? FixState::DifferentialGps
            : satellites >= 3                      ? FixState::Gps
                                                   : FixState::None;
        EXPECT_EQ(fixStateFor(satellites), expected) << satellites;
        ReceiverModel model;
        model.satellitesInUse = satellites;
        // The model's fix() must agree with fixStateFor for the same count.
        EXPECT_EQ(model.fix(), expected) << satellites;
    }
}

TEST(Motion, MovesByDistanceOnTheCourse)
{
    struct Case {
        const char* why;
        GeoPosition from;
        double km, course;
        GeoPosition to;
        double courseAfter;
    };
    // cos45 is both the north and the east share of a 45 degree course, so one degree's distance
    // north-east gains cos45 degrees of latitude.
    const double cos45 = std::cos(std::acos(-1.0) / 4);
    // 50 / 111.325 is about 0.449 degrees, 0.01 of which reach the pole, so about 0.439 degrees go
    // past it and the latitude ends near 89.561.
    const double beyond = 50 / kmPerDegree - 0.01; // what 50 km from 89.99 goes past the pole
    // Over a pole the longitude moves by 180 degrees, 10 to -170. A whole 360 degree meridian
    // crosses both poles, so both jumps cancel. From 89.5, one degree north goes 0.5 up and 0.5
    // down, back to 89.5.
    const Case cases[] = {
        { "north", { 10, 20 }, kmPerDegree, 360, { 11, 20 }, 360 },
        { "0 is north too", { 10, 20 }, kmPerDegree, 0, { 11, 20 }, 0 },
        { "south", { -10, 20 }, kmPerDegree, 180, { -11, 20 }, 180 },
        { "east on the equator keeps the latitude exactly", { 0, 20 }, kmPerDegree, 90, { 0, 21 }, 90 },
        { "west on the equator", { 0, -20 }, kmPerDegree, 270, { 0, -21 }, 270 },
        { "north-east", { 0, 0 }, kmPerDegree, 45, { cos45, 0 }, 45 }, // longitude checked apart
        { "no distance stays", { 53.5, 10.7 }, 0, 123, { 53.5, 10.7 }, 123 },
        { "onto the north pole exactly: nothing turns yet", { 89, 20 }, kmPerDegree, 360, { 90, 20 }, 360 },
        { "over the north pole: back down, 180 degrees round, heading south", { 89.99, 10 }, 50, 360,
            { 90 - beyond, -170 }, 180 },
        { "over the south pole: heading north", { -89.99, 10 }, 50, 180, { -90 + beyond, -170 }, 360 },
        { "from the pole itself", { 90, 20 }, kmPerDegree, 360, { 89, -160 }, 180 },
        { "0 turns into 180 as well", { 89.5, -100 }, kmPerDegree, 0, { 89.5, 80 }, 180 },
        { "a whole meridian round ends where it started", { 10, 20 }, 360 * kmPerDegree, 360, { 10, 20 }, 360 },
        { "wraps east over 180", { 0, 179.5 }, kmPerDegree, 90, { 0, -179.5 }, 90 },
        { "wraps west over -180", { 0, -179.5 }, kmPerDegree, 270, { 0, 179.5 }, 270 },
    };
    for (const auto& c : cases) {
        const Track to = travelled(c.from, c.km, c.course);
        EXPECT_NEAR(to.position.latitude, c.to.latitude, 1e-9) << c.why;
        // The north-east longitude depends on the latitude reached, so it is checked after the
        // loop.
        if (std::string(c.why) != "north-east") {
            EXPECT_NEAR(to.position.longitude, c.to.longitude, 1e-9) << c.why;
        }
        EXPECT_EQ(to.courseDegrees, c.courseAfter) << c.why;
        // moved must give exactly the position travelled gives, with no separate rounding.
        EXPECT_EQ(moved(c.from, c.km, c.course), to.position) << c.why;
    }
    // Due east from the equator, the latitude must come out exactly 0.0, not a rounding remainder.
    EXPECT_EQ(moved({ 0, 20 }, 5, 90).latitude, 0.0) << "not 1E-16: the sign of a latitude of 0 stays";
    // North-east: the longitude's degree is shorter by the cosine of the
    // middle latitude.
    const GeoPosition ne = moved({ 0, 0 }, kmPerDegree, 45);
    // The middle latitude is half the reached latitude, converted to radians, because the start is
    // at 0.
    EXPECT_NEAR(ne.longitude, cos45 / std::cos(ne.latitude / 2 * std::acos(-1.0) / 180), 1e-12);
}

TEST(Motion, TheCourseTurnsByHalfACircleOverAPole)
{
    // Pairs of course before and after: 180 is added modulo 360, with 180 turning into 360 rather
    // than 0, and 0 turning into 180.
    const std::pair<double, double> turns[]
        = { { 360, 180 }, { 180, 360 }, { 1, 181 }, { 181, 1 }, { 90, 270 }, { 270, 90 }, { 0, 180 }, { 359, 179 } };
    for (const auto& [before, after] : turns)
        EXPECT_EQ(courseOverThePole(before), after) << before;
}

TEST(Motion, AnAdvanceOverThePoleTurnsTheModelsCourse)
{
    ReceiverModel model;
    // 89 degrees 59 minutes is a sixtieth of a degree, about 1.86 km, from the pole.
    model.position = { 89 + 59.0 / 60, 10 };
    model.speedKmh = 250;
    model.courseDegrees = 360;
    advance(model, 60); // 4.17 km: 1.85 km before the pole, 2.32 after
    EXPECT_EQ(model.courseDegrees, 180);
    // 250 km/h for 60 s is 250/60 km; the part left after reaching the pole comes back down, and
    // longitude 10 becomes -170.
    EXPECT_NEAR(model.position.latitude, 90 - (250 / 60.0 / kmPerDegree - 1.0 / 60), 1e-12);
    EXPECT_NEAR(model.position.longitude, -170, 1e-12);
}

TEST(Motion, AdvanceMovesTheModelBySpeedAndTime)
{
    ReceiverModel model;
    const GeoPosition start = model.position;
    // advance takes seconds: 30 km/h for 1 s moves 30/3600 km along the default course, north.
    advance(model, 1);
    EXPECT_EQ(model.position, moved(start, 30 / 3600.0, 360));
    EXPECT_GT(model.position.latitude, start.latitude);

    // Standing still: not a bit of the position changes, on any course.
    for (double course : { 0.0, 45.0, 90.0, 181.0, 359.0 }) {
        ReceiverModel standing;
        standing.speedKmh = 0;
        standing.courseDegrees = course;
        const GeoPosition at = standing.position;
        // A hundred one-second steps at speed 0 on each course.
        for (int s = 0; s < 100; ++s)
            advance(standing, 1);
        EXPECT_EQ(standing.position, at) << course;
    }

    // Due north, an hour of one-second steps lands where one step of an
    // hour does: nothing is lost between steps.
    ReceiverModel stepped;
    // At 1 km/h an hour moves exactly 1 km, so the latitude gain times kmPerDegree is checked
    // against 1.
    stepped.speedKmh = 1;
    ReceiverModel once = stepped;
    for (int s = 0; s < 3600; ++s)
        advance(stepped, 1);
    advance(once, 3600);
    EXPECT_NEAR(stepped.position.latitude, once.position.latitude, 1e-12);
    // stepped and once start at the default position, the same as start.
    EXPECT_NEAR((once.position.latitude - start.latitude) * kmPerDegree, 1.0, 1e-9);
}

} // namespace
