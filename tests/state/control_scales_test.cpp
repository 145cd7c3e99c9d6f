/*
 * Tests the scales that turn each scroll bar's whole-number position into the value it stands for,
 * and back. scalesOfTheWindow pairs each bar of a default WindowState with its two conversions, so
 * the round-trip tests can walk every position in each bar's own range. Further tests pin known
 * positions and their direction, show how values between steps land, and check what a new window
 * shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "state/control_scales.h"
#include "state/window_state.h"

using namespace korvane;

namespace {

// One scroll bar's scale: its range and both directions.
struct Scale {
    std::string name;
    // The bar is reached through a state so that ranges come from the window's own bars, not from
    // copies in the test.
    std::function<const ScrollBar&(const WindowState&)> bar;
    std::function<double(int)> fromBar;
    std::function<double(double)> toBar;
};

// The speed scale takes an int, so its reverse direction truncates the value first.
const Scale scalesOfTheWindow[] = {
    { "course", [](const WindowState& s) -> const ScrollBar& { return s.hScroll1; }, scales::courseFromBar,
        scales::barFromCourse },
    { "speed", [](const WindowState& s) -> const ScrollBar& { return s.vScroll1; }, scales::speedKmhFromBar,
        [](double kmh) { return scales::barFromSpeedKmh(static_cast<int>(kmh)); } },
    { "satellites", [](const WindowState& s) -> const ScrollBar& { return s.vScroll2; }, scales::satellitesFromBar,
        scales::barFromSatellites },
    { "hdop", [](const WindowState& s) -> const ScrollBar& { return s.hScroll2; }, scales::hdopFromBar,
        scales::barFromHdop },
    { "altitude", [](const WindowState& s) -> const ScrollBar& { return s.vScroll3; }, scales::altitudeMetresFromBar,
        scales::barFromAltitudeMetres },
    { "port", [](const WindowState& s) -> const ScrollBar& { return s.vScroll4; }, scales::portFromBar,
        scales::barFromPort },
};

TEST(ControlScales, EveryBarValueComesBackFromTheValueItMeans)
{
    WindowState state;
    for (const auto& scale : scalesOfTheWindow) {
        const ScrollBar& bar = scale.bar(state);
        for (int value = bar.min(); value <= bar.max(); ++value) {
            const double meant = scale.fromBar(value);
            // Course: both ends of the bar mean 181, which maps to the left end.
            const int expected = scale.name == "course" && value == 360 ? 0 : value;
            EXPECT_EQ(scale.toBar(meant), expected) << scale.name << " bar " << value << " means " << meant;
        }
    }
}

TEST(ControlScales, EveryValueInRangeHasABarPosition)
{
    struct Range {
        const char* name;
        double from, to, step;
    };
    const Range ranges[] = {
        { "course", 1, 360, 1 },
        { "speed", 0, 250, 1 },
        { "satellites", 0, 12, 1 },
        { "hdop", 0, 10, 0.5 },
        { "altitude", -2000, 2000, 10 },
        { "port", 1, 15, 1 },
    };
    WindowState state;
    for (const auto& range : ranges) {
        const Scale* scale = nullptr;
        for (const auto& s : scalesOfTheWindow)
            if (s.name == range.name)
                scale = &s;
        ASSERT_NE(scale, nullptr) << range.name;
        const ScrollBar& bar = scale->bar(state);
        // Steps of 1, 0.5 and 10 are exact in binary, so summing them leaves no rounding. The
        // exact comparison below relies on that.
        for (double x = range.from; x <= range.to; x += range.step) {
            const double position = scale->toBar(x);
            EXPECT_GE(position, bar.min()) << range.name << " " << x;
            EXPECT_LE(position, bar.max()) << range.name << " " << x;
            // For in-range values on these steps the bar position is a whole number, so the cast
            // loses nothing.
            EXPECT_EQ(scale->fromBar(static_cast<int>(position)), x) << range.name << " " << x;
        }
    }
}

TEST(ControlScales, KnownPositionsAndTheirDirection)
{
    struct Case {
        const char* name;
        int bar;
        double value;
    };
    // Speed is 250 minus the bar (220 gives 30), satellites 12 minus it, HDOP half of it, altitude
    // −10 times it and port 16 minus it. Course adds 181 and wraps at 360: bar 179 gives 360 and
    // bar 180 gives 1.
    const Case cases[] = {
        { "course", 179, 360 }, // north in the middle
        { "course", 180, 1 }, // one step right
        { "course", 178, 359 }, // one step left
        { "course", 0, 181 },
        { "speed", 220, 30 },
        { "speed", 0, 250 }, // the top is the fastest
        { "satellites", 8, 4 },
        { "satellites", 0, 12 },
        { "hdop", 1, 0.5 },
        { "hdop", 20, 10 },
        { "altitude", -5, 50 }, // up is higher
        { "altitude", 5, -50 },
        { "port", 15, 1 }, // the upper arrow raises the port
        { "port", 1, 15 },
    };
    for (const auto& c : cases) {
        for (const auto& scale : scalesOfTheWindow) {
            if (scale.name == c.name) {
                EXPECT_EQ(scale.fromBar(c.bar), c.value) << c.name << " bar " << c.bar;
            }
        }
    }
}

TEST(ControlScales, ValuesBetweenStepsLandOnTheBarTheyFloorTo)
{
    struct Case {
        const char* what;
        double bar, expected;
    };
    // HDOP and altitude floor the scaled value. 1.3 × 2 = 2.6 gives 2, and 545.4 / 10 = 54.54
    // gives 54, negated to −54. −12 / 10 = −1.2 floors to −2, negated to 2. Course adds 179 and
    // keeps the fraction (54.7 gives 233.7), and port gives 16 − 2.5 = 13.5.
    const Case cases[] = {
        { "HDOP 1.3", scales::barFromHdop(1.3), 2 },
        { "HDOP 0.99", scales::barFromHdop(0.99), 1 },
        { "545.4 m", scales::barFromAltitudeMetres(545.4), -54 },
        { "-12 m", scales::barFromAltitudeMetres(-12), 2 },
        { "course 54.7", scales::barFromCourse(54.7), 233.7 },
        { "course 180", scales::barFromCourse(180), 359 },
        { "port 2.5", scales::barFromPort(2.5), 13.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.bar, c.expected) << c.what;
}

TEST(ControlScales, TheWindowStartsAtItsDocumentedValues)
{
    // What a user sees at start: north at 30 km/h, 4 satellites, HDOP 0.5,
    // sea level, port 1 in the field and on the arrows.
    WindowState s;
    EXPECT_EQ(scales::courseFromBar(s.hScroll1.value()), 360);
    EXPECT_EQ(scales::speedKmhFromBar(s.vScroll1.value()), 30);
    EXPECT_EQ(scales::satellitesFromBar(s.vScroll2.value()), 4);
    // 0.5 is exact as a float, so comparing with 0.5f is exact.
    EXPECT_EQ(scales::hdopFromBar(s.hScroll2.value()), 0.5f);
    EXPECT_EQ(scales::altitudeMetresFromBar(s.vScroll3.value()), 0);
    // The field text and the arrows must name the same port from the start.
    EXPECT_EQ(std::to_string(scales::portFromBar(s.vScroll4.value())), s.text4.get());
    EXPECT_EQ(s.text2.get(), "N5352.082");
    EXPECT_EQ(s.text3.get(), "E01043.120");
    EXPECT_EQ(s.text5.get(), "500");
    EXPECT_TRUE(s.command2Visible);
    EXPECT_FALSE(s.command4Visible);
}

} // namespace
