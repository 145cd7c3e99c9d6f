/*
 * Drives a SimulatedReceiver through many cycles on a FakeClock, keeps the GGA sentences it emits
 * and turns the first and last into signed degrees. The two fixes are laid on a flat north/east
 * plane at their mean latitude, at 111.325 km per degree, and their straight-line distance and
 * atan2 bearing are compared with speed times elapsed time and with the set course. Each cycle is
 * read before the clock advances, so the first GGA is the entered position and the run spans one
 * interval fewer than it has cycles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "tests/support/sentence_fields.h"

// The simulated track over many cycles, as a consumer reads it from the GGA:
// its length must match speed x elapsed time and its bearing the course, at
// every speed, on every course and in every hemisphere.
using namespace korvane;

namespace {

const double pi = std::acos(-1.0);
// Kilometres per degree of latitude; east distances below scale it by the cosine of the mean
// latitude.
constexpr double kmPerDegree = 111.325;

using korvane::testing::fieldsOf;

// Signed degrees of a GGA's ddmm.mmmm / dddmm.mmmm fields.
struct Point {
    double latitude, longitude;
};
Point pointOf(const std::string& gga)
{
    const auto f = fieldsOf(gga);
    // Latitude has two degree digits and longitude three, the rest being minutes: "5352.0820"
    // gives 53 + 52.082/60 = 53.868033 degrees.
    const double lat = std::stod(f[2].substr(0, 2)) + std::stod(f[2].substr(2)) / 60;
    const double lon = std::stod(f[4].substr(0, 3)) + std::stod(f[4].substr(3)) / 60;
    // Fields 3 and 5 hold the hemisphere letters; S and W make the value negative.
    return { f[3] == "S" ? -lat : lat, f[5] == "W" ? -lon : lon };
}

struct Hemisphere {
    const char* latitude;
    const char* longitude;
};

TEST(Track, FollowsSpeedAndCourseEverywhere)
{
    const int speeds[] = { 1, 3, 10, 36, 250 };
    const int courses[] = { 1, 45, 90, 180, 270, 360 };
    const Hemisphere places[] = {
        { "N5352.082", "E01043.120" },
        { "N4043.000", "W07400.000" },
        { "S3352.500", "E15112.000" },
        { "S2254.000", "W04312.000" },
    };
    // First to last spans 119 × 5 = 595 s; at 36 km/h that is 10 m/s × 595 = 5950 m.
    constexpr int cycles = 120;
    constexpr int secondsPerCycle = 5;
    for (const auto& place : places) {
        for (int kmh : speeds) {
            for (int course : courses) {
                nmea::SimulatedReceiver receiver;
                receiver.enterLatitude(nmea::splitCoordinate(place.latitude));
                receiver.enterLongitude(nmea::splitCoordinate(place.longitude));
                receiver.model().courseDegrees = course;
                receiver.model().speedKmh = kmh;
                platform::FakeClock clock({ 2004, 10, 10, 12, 0, 0 });
                platform::ScriptedRandomSource random({ 0.5f });
                std::string first, last;
                for (int i = 0; i < cycles; ++i) {
                    for (const auto& sentence : receiver.cycle(clock, random))
                        if (sentence.rfind("$GPGGA", 0) == 0)
                            (first.empty() ? first : last) = sentence;
                    clock.advanceSeconds(secondsPerCycle);
                }
                const std::string run = std::string(place.latitude) + " " + place.longitude + " " + std::to_string(kmh)
                    + " km/h course " + std::to_string(course) + ": " + first + " -> " + last;

                const Point a = pointOf(first);
                const Point b = pointOf(last);
                // Meridians converge, so east metres shrink by cos(mean latitude): about 0.59 at
                // 53.87°N.
                const double meanLatitude = (a.latitude + b.latitude) / 2 * pi / 180;
                const double northM = (b.latitude - a.latitude) * kmPerDegree * 1000;
                const double eastM = (b.longitude - a.longitude) * kmPerDegree * 1000 * std::cos(meanLatitude);
                const double travelled = std::hypot(northM, eastM);
                // At 1 km/h this is 0.2778 m/s × 595 s ≈ 165 m.
                const double expected = kmh / 3.6 * (cycles - 1) * secondsPerCycle;
                // One step of each field: 0.0001' of latitude and of longitude.
                const double step = (0.0001 + 0.0001 * std::cos(meanLatitude)) / 60 * kmPerDegree * 1000;
                EXPECT_NEAR(travelled, expected, 0.02 * expected + step) << run;

                // Keeps the bearing check off short tracks, where field rounding would swing the
                // angle; even 1 km/h reaches about 165 m here.
                if (travelled > 150) {
                    double bearing = std::atan2(eastM, northM) * 180 / pi;
                    // Adding 720 keeps fmod's argument positive, and the shift by 360 puts the
                    // offset in (−180, 180]: bearing −179.9 on course 180 gives 360.1 mod 360 =
                    // 0.1.
                    double off = std::fmod(bearing - course + 720, 360);
                    if (off > 180)
                        off -= 360;
                    EXPECT_LE(std::fabs(off), 0.5) << run << " bearing " << bearing;
                }
            }
        }
    }
}

// A slow minute as a consumer sees it: the first and the last GGA of 60 s at
// 1 km/h give 16.7 m on the course within 2 % and 0.5°, in every hemisphere.
// Longitude written to 0.001', or cut rather than rounded, fails this.
TEST(Track, ASlowMinuteKeepsItsLengthAndBearing)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        int course;
    };
    const Case cases[] = {
        { "N5352.082", "E01043.120", 45 },
        { "N5352.082", "E01043.120", 90 },
        { "S3352.500", "W07012.300", 45 },
        { "S3352.500", "W07012.300", 90 },
        { "N0000.000", "E00000.000", 45 },
        { "N6012.345", "W15012.345", 90 },
    };
    for (const auto& c : cases) {
        nmea::SimulatedReceiver receiver;
        receiver.enterLatitude(nmea::splitCoordinate(c.latitude));
        receiver.enterLongitude(nmea::splitCoordinate(c.longitude));
        receiver.model().courseDegrees = c.course;
        receiver.model().speedKmh = 1;
        platform::FakeClock clock({ 2004, 10, 10, 12, 0, 0 });
        platform::ScriptedRandomSource random({ 0.5f });
        std::vector<std::string> ggas;
        // 61 cycles at seconds 0 to 60, so front and back are 60 s apart: 1/3.6 × 60 ≈ 16.7 m.
        for (int second = 0; second <= 60; ++second) {
            for (const auto& sentence : receiver.cycle(clock, random))
                if (sentence.rfind("$GPGGA", 0) == 0)
                    ggas.push_back(sentence);
            clock.advanceSeconds(1);
        }
        const std::string run = std::string(c.latitude) + " " + c.longitude + " course " + std::to_string(c.course)
            + ": " + ggas.front() + " -> " + ggas.back();
        const Point a = pointOf(ggas.front());
        const Point b = pointOf(ggas.back());
        const double meanLatitude = (a.latitude + b.latitude) / 2 * pi / 180;
        const double northM = (b.latitude - a.latitude) * kmPerDegree * 1000;
        const double eastM = (b.longitude - a.longitude) * kmPerDegree * 1000 * std::cos(meanLatitude);
        const double expected = 1 / 3.6 * 60;
        EXPECT_NEAR(std::hypot(northM, eastM), expected, 0.02 * expected) << run;
        // Compared unwrapped, since courses 45 and 90 lie far from the ±180 seam.
        EXPECT_NEAR(std::atan2(eastM, northM) * 180 / pi, c.course, 0.5) << run;

        // Every second's GGA moves on: no field stands still for long and
        // then jumps.
        int unchanged = 0;
        // At 1 km/h on course 90 near 53.9°N the ship goes 0.278 m east each second, more than the
        // 0.109 m of one 0.0001' longitude digit there, so the field should change in most
        // seconds.
        for (std::size_t i = 1; i < ggas.size(); ++i)
            if (fieldsOf(ggas[i])[4] == fieldsOf(ggas[i - 1])[4])
                ++unchanged;
        EXPECT_LE(unchanged, 30) << run << ": the longitude stood still for " << unchanged << " of 60 s";
    }
}

} // namespace
