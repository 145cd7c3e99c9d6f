/*
 * Checks readScenario, which turns scenario TOML into a Scenario or a ScenarioError, with GPX
 * files looked up in the in-memory `files` map through fileText. Every read goes through readText,
 * so it names "dir/s.toml", and a GPX name such as "r.gpx" resolves to the key "dir/r.gpx". One
 * test reads every key and checks each parsed field, one reads empty text, and one reads GPX
 * routes and tracks. A parameterised table of bad inputs checks that each error names the right
 * file, line and message. The `files` map is shared by all tests, so each test writes the entries
 * it needs before reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "scenario/scenario_reader.h"

using namespace korvane::scenario;

namespace {

// Files a scenario may name, by path.
std::map<std::string, std::string> files;

// The lookup readScenario calls for a named file. A hit returns the text; a miss fills `reason`
// and returns nullopt.
std::optional<std::string> fileText(const std::string& path, std::string& reason)
{
    if (auto f = files.find(path); f != files.end())
        return f->second;
    // The gpx_missing case expects this reason in the error message, right after the resolved path
    // "dir/none.gpx: ".
    reason = "No such file or directory";
    return std::nullopt;
}

std::variant<Scenario, ScenarioError> readText(const std::string& text)
{
    // The scenario's own path is what relative GPX names are joined to: "r.gpx" becomes
    // "dir/r.gpx", and it is also the file that errors in the TOML name.
    return readScenario(text, "dir/s.toml", fileText);
}

const char* everyKey = R"([start]
lat = "N5352.082"
lon = "E01043.120"
speed = 20
course = 90
satellites = 8
hdop = 1.5
altitude = 5
fix = "3d"

[route]
points = [["N5352.082", "E01043.120"], ["S5353.000", "W01045.000"], ["N0000.000", "E00000.000"]]
loop = "reverse"
legs = "rhumb"
turn_rate = 3

[[event]]
at = "00:01:30"
fix = "none"

[[event]]
at = 00:01:50
fix = "dgps"
satellites = 5
hdop = 4.0
altitude = -20
course = 180
speed = 0
lat = "S1000.5"
lon = "W02000.25"
clock_step = -3600

[[event]]
at_point = 3
speed = 5

[[event]]
at = "00:02:10"
jump = { north_m = 300, east_m = -20.5 }

[[event]]
at = "00:02:20"
fix = "2d"
stop = true

[[fault]]
from = "00:02:30"
to = "00:02:40"
checksum = 0.2
truncate = 0.1
truncate_no_crlf = 0.15
drop = 0.1
duplicate = 0.05
garble = 0.3
jitter_ms = 200
burst = 0.01
burst_cycles = 4
pause = 0.02
pause_ms = 1500

[end]
at = "00:03:00"
)";

TEST(ScenarioReaderTest, ReadsEveryKey)
{
    auto read = readText(everyKey);
    // On failure the message shows the error's "file:line: what" text, so a broken key is found
    // without a debugger.
    ASSERT_TRUE(std::holds_alternative<Scenario>(read)) << std::get<ScenarioError>(read).text();
    const Scenario& s = std::get<Scenario>(read);
    EXPECT_EQ(s.start.latitude, "N5352.082");
    EXPECT_EQ(s.start.longitude, "E01043.120");
    EXPECT_EQ(s.start.speedKmh, 20);
    EXPECT_EQ(s.start.course, 90);
    EXPECT_EQ(s.start.satellites, 8);
    EXPECT_EQ(s.start.hdop, 1.5);
    EXPECT_EQ(s.start.altitudeMetres, 5);
    EXPECT_EQ(s.start.fix, FixMode::ThreeD);

    ASSERT_TRUE(s.route);
    ASSERT_EQ(s.route->points.size(), 3u);
    // Degrees-and-minutes text becomes signed decimal degrees: "N5352.082" is 53 + 52.082 / 60,
    // about 53.86803. "S" and "W" make the value negative, as points[1] shows.
    EXPECT_NEAR(s.route->points[0].latitude, 53 + 52.082 / 60, 1e-12);
    EXPECT_NEAR(s.route->points[0].longitude, 10 + 43.120 / 60, 1e-12);
    EXPECT_NEAR(s.route->points[1].latitude, -(53 + 53.0 / 60), 1e-12);
    EXPECT_NEAR(s.route->points[1].longitude, -(10 + 45.0 / 60), 1e-12);
    EXPECT_EQ(s.route->loop, LoopMode::Reverse);
    EXPECT_EQ(s.route->legs, LegShape::Rhumb);
    // turn_rate is written as the integer 3 but is held as degrees per second in a double.
    EXPECT_EQ(s.route->turnRateDegreesPerSecond, 3.0);

    ASSERT_EQ(s.events.size(), 5u);
    // "00:01:30" is 1 * 60 + 30 = 90 seconds from the start.
    EXPECT_EQ(s.events[0].atSeconds, 90.0);
    EXPECT_EQ(s.events[0].set.fix, FixMode::None);
    EXPECT_EQ(s.events[0].line, 17); // its first key's
    const Event& e1 = s.events[1];
    // The unquoted 00:01:50 gives 110 seconds, the same result a quoted time would give.
    EXPECT_EQ(e1.atSeconds, 110.0);
    EXPECT_EQ(e1.set.fix, FixMode::Dgps);
    EXPECT_EQ(e1.set.satellites, 5);
    EXPECT_EQ(e1.set.hdop, 4.0);
    // A negative altitude is accepted; the error table allows -2000 to 2000.
    EXPECT_EQ(e1.set.altitudeMetres, -20);
    EXPECT_EQ(e1.set.course, 180);
    EXPECT_EQ(e1.set.speedKmh, 0);
    EXPECT_EQ(e1.set.latitude, "S1000.5");
    EXPECT_EQ(e1.set.longitude, "W02000.25");
    EXPECT_EQ(e1.clockStepSeconds, -3600.0);
    EXPECT_FALSE(e1.stop);
    // An at_point event has no time of its own. The atSeconds optional stays empty, and atPoint
    // keeps the route point number as written, counting from 1.
    EXPECT_EQ(s.events[2].atPoint, 3);
    EXPECT_FALSE(s.events[2].atSeconds);
    EXPECT_EQ(s.events[2].set.speedKmh, 5);
    ASSERT_TRUE(s.events[3].jump);
    EXPECT_EQ(s.events[3].jump->northMetres, 300);
    EXPECT_EQ(s.events[3].jump->eastMetres, -20.5);
    EXPECT_TRUE(s.events[4].stop);
    EXPECT_EQ(s.events[4].set.fix, FixMode::TwoD);

    ASSERT_EQ(s.faults.size(), 1u);
    const Fault& f = s.faults[0];
    // "00:02:30" and "00:02:40" become 150 and 160 seconds.
    EXPECT_EQ(f.fromSeconds, 150);
    EXPECT_EQ(f.toSeconds, 160);
    EXPECT_EQ(f.checksum, 0.2);
    EXPECT_EQ(f.truncate, 0.1);
    // The key truncate_no_crlf is read into truncateUnterminated.
    EXPECT_EQ(f.truncateUnterminated, 0.15);
    EXPECT_EQ(f.drop, 0.1);
    EXPECT_EQ(f.duplicate, 0.05);
    EXPECT_EQ(f.garble, 0.3);
    EXPECT_EQ(f.jitterMs, 200);
    EXPECT_EQ(f.burst, 0.01);
    EXPECT_EQ(f.burstCycles, 4);
    EXPECT_EQ(f.pause, 0.02);
    EXPECT_EQ(f.pauseMs, 1500);
    EXPECT_EQ(s.endSeconds, 180.0);
}

// Empty text is valid TOML with no tables. The optional route and end stay empty and there are no
// events.
TEST(ScenarioReaderTest, AnEmptyFileIsAScenarioOfDefaults)
{
    auto read = readText("");
    ASSERT_TRUE(std::holds_alternative<Scenario>(read));
    const Scenario& s = std::get<Scenario>(read);
    EXPECT_FALSE(s.route);
    EXPECT_TRUE(s.events.empty());
    EXPECT_FALSE(s.endSeconds);
}

// r.gpx holds both a track and a route, and only the <rte> points are taken: two of them, with the
// track point at 9,9 left out. t.gpx has only a track, and its points are joined across both
// <trkseg> elements in order, giving three. GPX coordinates are already decimal degrees, so they
// are kept exactly.
TEST(ScenarioReaderTest, ReadsAGpxRouteBesideTheScenarioOrItsTrack)
{
    files["dir/r.gpx"] = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
  <trk><trkseg><trkpt lat="9" lon="9"/></trkseg></trk>
  <rte><rtept lat="53.868" lon="10.7187"/><rtept lat="53.9" lon="-10.75"/></rte>
</gpx>)";
    files["dir/t.gpx"] = R"(<gpx><trk><trkseg><trkpt lat="1" lon="2"/></trkseg>
<trkseg><trkpt lat="3.5" lon="-4"/><trkpt lat="-5" lon="6"/></trkseg></trk></gpx>)";
    auto route = readText("[route]\ngpx = \"r.gpx\"\n");
    ASSERT_TRUE(std::holds_alternative<Scenario>(route)) << std::get<ScenarioError>(route).text();
    const auto& points = std::get<Scenario>(route).route->points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].latitude, 53.9);
    EXPECT_EQ(points[1].longitude, -10.75);

    auto track = readText("[route]\ngpx = \"t.gpx\"\n");
    ASSERT_TRUE(std::holds_alternative<Scenario>(track)) << std::get<ScenarioError>(track).text();
    const auto& trackPoints = std::get<Scenario>(track).route->points;
    ASSERT_EQ(trackPoints.size(), 3u);
    EXPECT_EQ(trackPoints[1].latitude, 3.5);
    EXPECT_EQ(trackPoints[2].longitude, 6);
}

// One bad scenario text and the error it must give.
struct Wrong {
    const char* name;
    std::string text;
    // Either the scenario path or the GPX path, depending on where the fault lies.
    std::string file; // where the error is
    // The line within `file`. A value of 0 would make the expected text prefix "file: " with no
    // line part.
    int line;
    // Matched as a substring. An empty value matches any message, as in not_toml.
    std::string says; // part of the message
};

// Lets gtest print a parameter by its name in failure output instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Wrong& w)
{
    return out << w.name;
}

class ScenarioReaderErrorTest : public testing::TestWithParam<Wrong> { };

TEST_P(ScenarioReaderErrorTest, NamesTheFileTheLineAndWhatIsWrong)
{
    files["dir/bad.gpx"] = "<gpx>\n<rte>\n<rtept lat=\"1\" lon=\"2\"/>\n<rtept lat=\"91\" lon=\"2\"/>\n</rte></gpx>";
    files["dir/broken.gpx"] = "<gpx>\n<rte>\n<rtept lat=\"1\" lon=\"2\">\n</gpx>";
    files["dir/one.gpx"] = "<gpx>\n<rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>";
    const Wrong& w = GetParam();
    auto read = readText(w.text);
    ASSERT_TRUE(std::holds_alternative<ScenarioError>(read)) << "read without error";
    const ScenarioError& e = std::get<ScenarioError>(read);
    EXPECT_EQ(e.file, w.file);
    EXPECT_EQ(e.line, w.line) << e.text();
    EXPECT_NE(e.what.find(w.says), std::string::npos) << e.text();
    // For example, "dir/s.toml:2: speed (km/h) must be a whole number" must begin with
    // "dir/s.toml:2: ".
    EXPECT_EQ(e.text().rfind(w.file + (w.line ? ":" + std::to_string(w.line) : "") + ": ", 0), 0u) << e.text();
}

const std::string route2 = "[route]\npoints = [[\"N5352.0\", \"E01043.0\"], [\"N5353.0\", \"E01045.0\"]]\n";

INSTANTIATE_TEST_SUITE_P(Table, ScenarioReaderErrorTest,
    testing::Values(
        // Not TOML at all.
        Wrong { "not_toml", "[start]\nspeed = = 3\n", "dir/s.toml", 2, "" },
        // Unknown tables and keys, each named.
        Wrong { "unknown_table", "[starts]\nspeed = 3\n", "dir/s.toml", 1, "unknown key 'starts'" },
        Wrong {
            "unknown_start_key", "[start]\nspeed = 3\nsped = 4\n", "dir/s.toml", 3, "unknown key 'sped' in [start]" },
        Wrong { "unknown_route_key", route2 + "looping = \"no\"\n", "dir/s.toml", 3, "unknown key 'looping'" },
        Wrong { "unknown_event_key", "[[event]]\nat = \"00:00:01\"\nfixx = \"none\"\n", "dir/s.toml", 3,
            "unknown key 'fixx' in [[event]]" },
        Wrong { "unknown_jump_key", "[[event]]\nat = \"00:00:01\"\njump = { up_m = 3 }\n", "dir/s.toml", 3,
            "unknown key 'up_m' in jump" },
        Wrong { "unknown_fault_key", "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\nflip = 0.1\n", "dir/s.toml", 4,
            "unknown key 'flip' in [[fault]]" },
        Wrong { "unknown_end_key", "[end]\nafter = \"00:00:01\"\n", "dir/s.toml", 2, "unknown key 'after' in [end]" },
        // Wrong types.
        Wrong { "start_not_table", "start = 3\n", "dir/s.toml", 1, "[start] must be a table" },
        Wrong { "speed_text", "[start]\nspeed = \"20\"\n", "dir/s.toml", 2, "speed (km/h) must be a whole number" },
        Wrong { "speed_fraction", "[start]\nspeed = 2.5\n", "dir/s.toml", 2, "speed (km/h) must be a whole number" },
        Wrong {
            "course_text", "[start]\ncourse = \"90\"\n", "dir/s.toml", 2, "course (degrees) must be a whole number" },
        Wrong {
            "satellites_bool", "[start]\nsatellites = true\n", "dir/s.toml", 2, "satellites must be a whole number" },
        Wrong { "hdop_text", "[start]\nhdop = \"1\"\n", "dir/s.toml", 2, "hdop must be a number" },
        Wrong { "altitude_float", "[start]\naltitude = 1.5\n", "dir/s.toml", 2, "altitude (m) must be a whole number" },
        Wrong { "lat_number", "[start]\nlat = 53.8\n", "dir/s.toml", 2, "lat must be a string" },
        Wrong { "lon_number", "[start]\nlon = 10\n", "dir/s.toml", 2, "lon must be a string" },
        Wrong { "fix_number", "[start]\nfix = 3\n", "dir/s.toml", 2, "fix must be a string" },
        Wrong { "points_not_list", "[route]\npoints = \"N5352.0\"\n", "dir/s.toml", 2, "points must be a list" },
        Wrong { "point_not_pair", "[route]\npoints = [[\"N5352.0\"], [\"N5353.0\", \"E01045.0\"]]\n", "dir/s.toml", 2,
            "point 1 must be a pair" },
        Wrong { "point_numbers", "[route]\npoints = [[53.8, 10.7], [\"N5353.0\", \"E01045.0\"]]\n", "dir/s.toml", 2,
            "point 1's latitude must be a string" },
        Wrong { "gpx_number", "[route]\ngpx = 3\n", "dir/s.toml", 2, "gpx must be a string" },
        Wrong { "loop_bool", route2 + "loop = false\n", "dir/s.toml", 3, "loop must be a string" },
        Wrong { "turn_rate_text", route2 + "turn_rate = \"3\"\n", "dir/s.toml", 3, "must be a number" },
        Wrong { "at_number", "[[event]]\nat = 90\nspeed = 3\n", "dir/s.toml", 2, "at must be a time" },
        Wrong { "at_point_text", route2 + "[[event]]\nat_point = \"2\"\nspeed = 3\n", "dir/s.toml", 4,
            "at_point must be a whole number" },
        Wrong { "jump_number", "[[event]]\nat = \"00:00:01\"\njump = 3\n", "dir/s.toml", 3, "jump must be a table" },
        Wrong { "north_text", "[[event]]\nat = \"00:00:01\"\njump = { north_m = \"3\" }\n", "dir/s.toml", 3,
            "north_m must be a number" },
        Wrong { "clock_step_text", "[[event]]\nat = \"00:00:01\"\nclock_step = \"1\"\n", "dir/s.toml", 3,
            "clock_step (seconds) must be a number" },
        Wrong { "stop_text", "[[event]]\nat = \"00:00:01\"\nstop = \"yes\"\n", "dir/s.toml", 3,
            "stop must be true or false" },
        Wrong { "event_table", "[event]\nat = \"00:00:01\"\n", "dir/s.toml", 1, "event must be written [[event]]" },
        Wrong { "fault_text", "fault = \"x\"\n", "dir/s.toml", 1, "fault must be written [[fault]]" },
        Wrong { "drop_text", "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\ndrop = \"0.1\"\n", "dir/s.toml", 4,
            "drop (a probability) must be a number" },
        Wrong { "jitter_float", "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\njitter_ms = 0.5\n", "dir/s.toml", 4,
            "jitter_ms must be a whole number" },
        Wrong { "end_at_number", "[end]\nat = 180\n", "dir/s.toml", 2, "at must be a time" },
        // Values out of range or unreadable.
        Wrong { "speed_high", "[start]\nspeed = 251\n", "dir/s.toml", 2, "from 0 to 250" },
        Wrong { "course_zero", "[start]\ncourse = 0\n", "dir/s.toml", 2, "from 1 to 360" },
        Wrong { "satellites_high", "[start]\nsatellites = 13\n", "dir/s.toml", 2, "from 0 to 12" },
        Wrong { "hdop_high", "[start]\nhdop = 10.5\n", "dir/s.toml", 2, "from 0 to 10" },
        Wrong { "altitude_low", "[start]\naltitude = -2001\n", "dir/s.toml", 2, "from -2000 to 2000" },
        Wrong { "lat_letter", "[start]\nlat = \"E5352.082\"\n", "dir/s.toml", 2, "lat must be N or S" },
        Wrong { "lon_comma", "[start]\nlon = \"E010,43\"\n", "dir/s.toml", 2, "lon must be E or W" },
        Wrong { "fix_word", "[start]\nfix = \"3D\"\n", "dir/s.toml", 2, "fix must be one of" },
        Wrong { "loop_word", route2 + "loop = \"yes\"\n", "dir/s.toml", 3, "loop must be one of" },
        Wrong { "legs_word", route2 + "legs = \"great circle\"\n", "dir/s.toml", 3, "legs must be one of" },
        Wrong { "turn_rate_zero", route2 + "turn_rate = 0\n", "dir/s.toml", 3, "must be above 0" },
        Wrong { "point_latitude", "[route]\npoints = [[\"X5352.0\", \"E01043.0\"], [\"N5353.0\", \"E01045.0\"]]\n",
            "dir/s.toml", 2, "point 1's latitude must be N or S" },
        Wrong {
            "one_point", "[route]\npoints = [[\"N5352.0\", \"E01043.0\"]]\n", "dir/s.toml", 2, "at least two points" },
        Wrong { "time_form", "[[event]]\nat = \"1:30\"\nspeed = 3\n", "dir/s.toml", 2, "at must be a time" },
        Wrong { "time_minutes", "[[event]]\nat = \"00:60:00\"\nspeed = 3\n", "dir/s.toml", 2, "at must be a time" },
        Wrong { "probability_high", "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\nchecksum = 1.5\n", "dir/s.toml",
            4, "from 0 to 1" },
        Wrong { "burst_cycles_one", "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\nburst_cycles = 1\n",
            "dir/s.toml", 4, "from 2 to 100" },
        // Missing or conflicting keys.
        Wrong { "route_empty", "[route]\nloop = \"no\"\n", "dir/s.toml", 1, "[route] needs points or gpx" },
        Wrong { "route_both", route2 + "gpx = \"r.gpx\"\n", "dir/s.toml", 3, "points or gpx, not both" },
        Wrong { "event_no_time", "[[event]]\nspeed = 3\n", "dir/s.toml", 1, "needs either at or at_point" },
        Wrong { "event_both_times", route2 + "[[event]]\nat = \"00:00:01\"\nat_point = 2\nspeed = 3\n", "dir/s.toml", 3,
            "needs either at or at_point" },
        Wrong { "event_nothing", "[[event]]\nat = \"00:00:01\"\n", "dir/s.toml", 1, "changes nothing" },
        Wrong { "fault_no_to", "[[fault]]\nfrom = \"00:00:01\"\n", "dir/s.toml", 1, "needs from and to" },
        // Times out of order.
        Wrong { "events_out_of_order",
            "[[event]]\nat = \"00:02:00\"\nspeed = 3\n[[event]]\nat = \"00:01:00\"\nspeed = 4\n", "dir/s.toml", 5,
            "comes before the one above it" },
        Wrong { "fault_backwards", "[[fault]]\nfrom = \"00:00:05\"\nto = \"00:00:02\"\n", "dir/s.toml", 3,
            "to must come after from" },
        Wrong { "event_after_end", "[end]\nat = \"00:01:00\"\n[[event]]\nat = \"00:02:00\"\nspeed = 3\n", "dir/s.toml",
            4, "comes after the end" },
        Wrong { "fault_after_end", "[end]\nat = \"00:01:00\"\n[[fault]]\nfrom = \"00:02:00\"\nto = \"00:03:00\"\n",
            "dir/s.toml", 4, "starts after the end" },
        // Waypoints out of range.
        Wrong { "at_point_beyond", route2 + "[[event]]\nat_point = 3\nspeed = 3\n", "dir/s.toml", 4,
            "at_point 3 is not a point of the route (1 to 2)" },
        Wrong { "at_point_zero", route2 + "[[event]]\nat_point = 0\nspeed = 3\n", "dir/s.toml", 4,
            "at_point 0 is not a point of the route" },
        Wrong {
            "at_point_no_route", "[[event]]\nat_point = 1\nspeed = 3\n", "dir/s.toml", 2, "at_point needs a [route]" },
        // GPX files: missing, not XML, points out of range, too few.
        Wrong { "gpx_missing", "[route]\ngpx = \"none.gpx\"\n", "dir/s.toml", 2, "dir/none.gpx: No such file" },
        Wrong { "gpx_malformed", "[route]\ngpx = \"broken.gpx\"\n", "dir/broken.gpx", 4, "not GPX" },
        Wrong { "gpx_point_range", "[route]\ngpx = \"bad.gpx\"\n", "dir/bad.gpx", 4, "<rtept> needs lat" },
        Wrong { "gpx_one_point", "[route]\ngpx = \"one.gpx\"\n", "dir/one.gpx", 1, "at least two points" }),
    [](const testing::TestParamInfo<Wrong>& info) { return std::string(info.param.name); });

} // namespace
