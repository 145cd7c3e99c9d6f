/*
 * Checks that a scenario route moves the receiver along each leg as GeographicLib solves it on
 * WGS84, geodesic or rhumb, and that events tied to points fire on the first cycle after arrival.
 * The route's three points, A, B and C, are solved independently here. Each RMC position is
 * compared with the solution at that cycle's distance, within the resolution of the text. A second
 * test runs a three-point route in each loop mode and reads the order of points reached from the
 * GGA altitude.
 */
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <cmath>

#include "recording_line.h"
#include "scenario/scenario_reader.h"
#include "scenario/scenario_source.h"
#include "scenario_fields.h"

using namespace korvane;
using namespace korvane::scenario;
using namespace korvane::scenario::testing;

namespace {

// The resolution of a position in a sentence: 0.0001 minutes.
constexpr double textStep = 0.0001 / 60;

// The same three points the route text gives in degrees and minutes, e.g. N5403.000 is 54.05.
const receiver::GeoPosition A { 54.0, 10.0 }, B { 54.05, 10 + 5.0 / 60 }, C { 54.0, 10 + 8.0 / 60 };

Scenario routeScenario(const std::string& legs)
{
    // 36 km/h at one cycle a second makes 10 m a cycle. Satellites go from 4 to 7 at point 2 and
    // to 9 at point 3, which marks when each point is reached.
    const std::string text = "[start]\nspeed = 36\nsatellites = 4\n"
                             "[route]\npoints = [[\"N5400.000\", \"E01000.000\"], [\"N5403.000\", \"E01005.000\"],"
                             " [\"N5400.000\", \"E01008.000\"]]\nlegs = \""
        + legs + "\"\n[[event]]\nat_point = 2\nsatellites = 7\n[[event]]\nat_point = 3\nsatellites = 9\n";
    auto read = readScenario(text, "route.toml", {});
    // EXPECT rather than ASSERT, since the function returns a value; std::get then throws if
    // reading failed.
    EXPECT_TRUE(std::holds_alternative<Scenario>(read));
    return std::get<Scenario>(read);
}

// Where the route's solution puts the receiver `metres` from the start, and
// its course there.
struct Expected {
    receiver::GeoPosition at;
    double azimuth;
};

struct Leg {
    receiver::GeoPosition from, to;
};

// Leg length in metres on WGS84, along the chosen kind of line.
double legLength(const Leg& leg, bool rhumb)
{
    double s = 0, a1 = 0, a2 = 0;
    if (rhumb)
        GeographicLib::Rhumb::WGS84().Inverse(
            leg.from.latitude, leg.from.longitude, leg.to.latitude, leg.to.longitude, s, a1);
    else
        GeographicLib::Geodesic::WGS84().Inverse(
            leg.from.latitude, leg.from.longitude, leg.to.latitude, leg.to.longitude, s, a1, a2);
    return s;
}

// Walks the legs, taking each full length off metres until a leg is longer than what remains, then
// solves the position inside it. A rhumb leg keeps one azimuth; a geodesic gives the azimuth at
// the point. A distance of exactly one leg's length lands at the start of the next leg.
Expected solution(const std::vector<Leg>& legs, double metres, bool rhumb)
{
    for (const Leg& leg : legs) {
        const double length = legLength(leg, rhumb);
        if (metres < length) {
            Expected e {};
            if (rhumb) {
                double s = 0;
                GeographicLib::Rhumb::WGS84().Inverse(
                    leg.from.latitude, leg.from.longitude, leg.to.latitude, leg.to.longitude, s, e.azimuth);
                GeographicLib::Rhumb::WGS84().Direct(
                    leg.from.latitude, leg.from.longitude, e.azimuth, metres, e.at.latitude, e.at.longitude);
            } else {
                const auto line = GeographicLib::Geodesic::WGS84().InverseLine(
                    leg.from.latitude, leg.from.longitude, leg.to.latitude, leg.to.longitude);
                line.Position(metres, e.at.latitude, e.at.longitude, e.azimuth);
            }
            return e;
        }
        metres -= length;
    }
    // Past the last leg: the last point, with NaN telling the caller there is no course to
    // compare.
    return { legs.back().to, std::nan("") };
}

class RouteGeometryTest : public ::testing::TestWithParam<const char*> { };

TEST_P(RouteGeometryTest, PositionsCourseAndArrivalFollowTheSolution)
{
    const bool rhumb = std::string(GetParam()) == "rhumb";
    const std::vector<Leg> legs { { A, B }, { B, C } };
    const double l1 = legLength(legs[0], rhumb), l2 = legLength(legs[1], rhumb);
    const double metresPerCycle = 10; // 36 km/h, one cycle a second

    nmea::SimulatedReceiver receiver;
    ScenarioSource source(receiver, routeScenario(GetParam()), { 0, 1, true }, {});
    RecordingLine line;
    // The first wait is asked for before the first tick, as runSource does.
    source.nextTickMs(1000);
    std::vector<double> courses; // the model's course when each cycle went out
    for (int k = 0; k < 10000; ++k) {
        // Recorded before the tick, so courses[k] is the course the cycle-k sentences were made
        // with.
        courses.push_back(receiver.model().courseDegrees);
        SourceStep step = source.tick(line);
        if (step == SourceStep::Sent)
            step = source.afterSent();
        if (step == SourceStep::Ended)
            break;
        source.nextTickMs(1000);
    }
    const auto rmc = only(line.sent, "$GPRMC");
    const auto gga = only(line.sent, "$GPGGA");
    // Every cycle up to the last point's, and that one at the point.
    const auto cycles = static_cast<std::size_t>(std::ceil((l1 + l2) / metresPerCycle)) + 1;
    ASSERT_EQ(rmc.size(), cycles);

    std::size_t firstAtB = 0, firstAtC = 0;
    for (std::size_t k = 0; k < rmc.size(); ++k) {
        // The distance is capped at the route's length, so the last cycle is compared with point
        // C.
        const Expected e = solution(legs, std::min(k * metresPerCycle, l1 + l2), rhumb);
        const receiver::GeoPosition written = positionOf(fieldsOf(rmc[k]), 3);
        ASSERT_NEAR(written.latitude, e.at.latitude, textStep) << "cycle " << k << ": " << rmc[k];
        ASSERT_NEAR(written.longitude, e.at.longitude, textStep) << "cycle " << k << ": " << rmc[k];
        if (!std::isnan(e.azimuth)) {
            // GeographicLib's azimuth runs from -180 to 180, while the model's course runs from 0
            // to 360.
            const double course = e.azimuth < 0 ? e.azimuth + 360 : e.azimuth;
            ASSERT_NEAR(courses[k], course, 0.1) << "cycle " << k;
        }
        // Field 7 of GGA is the number of satellites in use, written with two digits.
        const std::string satellites = fieldsOf(gga[k])[7];
        // 0 means not yet seen; cycle 0 reports 4 satellites, so it can't be mistaken for an
        // arrival.
        if (!firstAtB && satellites == "07")
            firstAtB = k;
        if (!firstAtC && satellites == "09")
            firstAtC = k;
    }
    // The first cycle after the moment each point is reached says so.
    EXPECT_EQ(firstAtB, static_cast<std::size_t>(std::ceil(l1 / metresPerCycle)));
    EXPECT_EQ(firstAtC, static_cast<std::size_t>(std::ceil((l1 + l2) / metresPerCycle)));
}

INSTANTIATE_TEST_SUITE_P(Legs, RouteGeometryTest, ::testing::Values("geodesic", "rhumb"));

struct Looping {
    // The loop setting, written as it stands into the scenario text.
    const char* loop;
    // The points reached, in order, over the ticks run.
    std::vector<int> reached;
};

class RouteLoopTest : public ::testing::TestWithParam<Looping> { };

TEST_P(RouteLoopTest, TheRouteEndsStartsAgainOrRunsBack)
{
    // Each point reached says which it is through the altitude.
    const std::string text = std::string("[start]\nspeed = 250\n[route]\n")
        + "points = [[\"N5400.000\", \"E01000.000\"], [\"N5400.100\", \"E01000.000\"], [\"N5400.200\", "
          "\"E01000.000\"]]\n"
        + "loop = \"" + GetParam().loop + "\"\n"
        + "[[event]]\nat_point = 1\naltitude = 100\n[[event]]\nat_point = 2\naltitude = 200\n"
        + "[[event]]\nat_point = 3\naltitude = 300\n";
    auto read = readScenario(text, "loop.toml", {});
    ASSERT_TRUE(std::holds_alternative<Scenario>(read)) << std::get<ScenarioError>(read).text();
    nmea::SimulatedReceiver receiver;
    ScenarioSource source(receiver, std::get<Scenario>(read), { 0, 1, true }, {});
    RecordingLine line;
    // With about three cycles per leg, 40 ticks allow many visits in the looping modes.
    runSource(source, line, 1000, 40); // 69 m a cycle, 185 m a leg
    std::vector<int> reached;
    for (const auto& gga : only(line.sent, "$GPGGA")) {
        // stoi reads only the leading integer, so any altitude from 100 to 199 gives point 1.
        const int altitude = std::stoi(fieldsOf(gga)[9]) / 100;
        // Consecutive repeats collapse, so a point appears once per visit.
        if (reached.empty() || reached.back() != altitude)
            reached.push_back(altitude);
    }
    EXPECT_EQ(reached, GetParam().reached);
}

// With "no" the route stops at point 3, "restart" jumps from 3 back to 1, and "reverse" runs 1, 2,
// 3, 2, 1 and on.
INSTANTIATE_TEST_SUITE_P(Loops, RouteLoopTest,
    ::testing::Values(Looping { "no", { 1, 2, 3 } },
        Looping { "restart", { 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2 } },
        Looping { "reverse", { 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3 } }),
    [](const ::testing::TestParamInfo<Looping>& info) { return std::string(info.param.loop); });

} // namespace
