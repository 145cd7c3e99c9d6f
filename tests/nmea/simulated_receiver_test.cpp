#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "nmea/constellation.h"
#include "nmea/sentence_builders.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "receiver/motion.h"
#include "tests/nmea/bare_cycle.h"

using namespace korvane;
using namespace korvane::nmea;
using platform::FakeClock;
using platform::ScriptedRandomSource;

namespace {

enum { VTG, GGA, RMC, GSV }; // the GSV may take several messages; the GSA is last

const std::string& gsaOf(const std::vector<std::string>& sent)
{
    return sent.back();
}

// The sentences of one cycle without their checksums, each checksum checked.
std::vector<std::string> cycle(SimulatedReceiver& receiver, Clock& clock, RandomSource& random)
{
    return korvane::testing::bareCycle(receiver, clock, random);
}

std::string field(const std::string& sentence, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = sentence.find(',', start) + 1;
    return sentence.substr(start, sentence.find(',', start) - start);
}

// GGA fields 2 to 5 and RMC fields 3 to 6: the position both carry.
std::string ggaPosition(const std::string& gga)
{
    return field(gga, 2) + "," + field(gga, 3) + "," + field(gga, 4) + "," + field(gga, 5);
}
std::string rmcPosition(const std::string& rmc)
{
    return field(rmc, 3) + "," + field(rmc, 4) + "," + field(rmc, 5) + "," + field(rmc, 6);
}

// Fields as the GGA writes them, for comparing with ggaPosition.
std::string joinedFields(const Position& p)
{
    return p.latitude.field + "," + p.latitude.hemisphere + "," + p.longitude.field + "," + p.longitude.hemisphere;
}

TEST(SimulatedReceiver, BuildsTheSentencesFromTheDefaultModelWithChecksums)
{
    SimulatedReceiver receiver;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f, 0.25f });
    const auto framedReady = receiver.cycle(clock, random);
    ASSERT_EQ(framedReady.size(), 5u) << "four satellites fill one GSV message";
    EXPECT_EQ(framedReady[VTG], "$GPVTG,360.0,T,,M,16.2,N,30,K*7D");
    for (const auto& sentence : framedReady)
        EXPECT_TRUE(std::regex_match(sentence, std::regex(R"(\$GP[A-Z]{3},[^*\r\n]*\*[0-9A-F]{2})"))) << sentence;

    clock.set({ 2004, 10, 10, 12, 35, 19 });
    SimulatedReceiver again;
    auto sent = cycle(again, clock, random);
    EXPECT_EQ(sent[VTG], "$GPVTG,360.0,T,,M,16.2,N,30,K");
    EXPECT_EQ(sent[GGA], "$GPGGA,123519,5352.0820,N,01043.1200,E,1,04,.5,0,M,3.0,M,,");
    // Date ddmmyy, magnetic variation empty.
    EXPECT_EQ(sent[RMC], "$GPRMC,123519,A,5352.0820,N,01043.1200,E,16.2,360.0,101004,,");
    // The sky of the GGA's time, drawn from the clock alone.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 19, 4);
    EXPECT_EQ(sent[GSV], gsvSentences(sky).at(0));
    EXPECT_EQ(gsaOf(sent), gsaSentence(4, sky, 0.5f));
    EXPECT_EQ(random.drawn(), 0u) << "nothing is drawn without differential data";
}

TEST(SimulatedReceiver, MovesTheModelBySecondsSinceTheLastFixAndCarriesItExactly)
{
    SimulatedReceiver receiver;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f });

    auto first = cycle(receiver, clock, random);
    EXPECT_EQ(field(first[GGA], 2), "5352.0820") << first[GGA] << " (the first fix is never moved)";
    clock.advanceSeconds(1);
    auto second = cycle(receiver, clock, random);
    EXPECT_EQ(second[GGA], "$GPGGA,123520,5352.0865,N,01043.1200,E,1,04,.5,0,M,3.0,M,,");
    EXPECT_EQ(second[RMC], "$GPRMC,123520,A,5352.0865,N,01043.1200,E,16.2,360.0,101004,,");
    EXPECT_EQ(receiver.positionFields().latitude, (Coordinate { 'N', "5352.0865" }));

    // Over the minute: second 20, clock second 2 of the next minute = 42 s.
    // 30 km/h x 42 s = 0.35 km = .18864' on top of the exact 52.0864910',
    // not on the field's 52.0865: what the field rounded off is carried.
    clock.set({ 2004, 10, 10, 12, 36, 2 });
    auto third = cycle(receiver, clock, random);
    EXPECT_EQ(field(third[GGA], 2), "5352.2751") << third[GGA];
    EXPECT_DOUBLE_EQ(receiver.model().position.latitude, 53 + 52.082 / 60 + 43 * (30 / 3600.0) / 111.325);
}

TEST(SimulatedReceiver, ALaterTransmissionMovesByAllTheTimeSinceThePreviousFix)
{
    // The ship did not wait while nothing was sent: an hour and 49 minutes
    // later it is that far on, not one second as a count within the minute
    // would have it.
    SimulatedReceiver receiver;
    FakeClock clock({ 2004, 10, 10, 10, 10, 59 });
    ScriptedRandomSource random({ 0.5f });
    cycle(receiver, clock, random); // an earlier transmission
    clock.set({ 2004, 10, 10, 12, 0, 0 });
    cycle(receiver, clock, random);
    EXPECT_DOUBLE_EQ(receiver.model().position.latitude, 53 + 52.082 / 60 + 6541 * (30 / 3600.0) / 111.325);
}

// What happens to the clock between two cycles: time passing and the wall
// clock stepping on its own.
struct ClockEvent {
    int passes = 0; // seconds that really pass
    int wallStep = 0; // seconds the time of day jumps besides
};

TEST(SimulatedReceiver, MovesByTheTimeThatReallyPassedWhateverTheTimeOfDayShows)
{
    struct Case {
        const char* why;
        std::vector<ClockEvent> between; // one event before each cycle after the first
        int seconds; // what the ship must have travelled
        const char* lastTime; // the time of day the last GGA shows
    };
    const Case cases[] = {
        { "a cycle a second", { { 1, 0 }, { 1, 0 }, { 1, 0 } }, 3, "123522" },
        { "the wall clock stepped back 3 s moves nothing extra", { { 1, 0 }, { 1, -3 }, { 1, 0 } }, 3, "123519" },
        { "stepped forward an hour: only the time shown jumps", { { 1, 0 }, { 1, 3600 }, { 1, 0 } }, 3, "133522" },
        { "a 65 s gap (a stopped process) moves 65 s worth", { { 1, 0 }, { 65, 0 }, { 1, 0 } }, 67, "123626" },
        { "a whole minute is a minute, not nothing", { { 60, 0 } }, 60, "123619" },
        { "a suspend of a day and more", { { 90061, 0 } }, 90061, "133620" },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.model().speedKmh = 36; // 10 m/s north
        FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
        ScriptedRandomSource random({ 0.5f });
        const receiver::GeoPosition start = receiver.model().position;
        cycle(receiver, clock, random);
        std::vector<std::string> sent;
        for (const ClockEvent& e : c.between) {
            clock.advanceSeconds(e.passes);
            clock.stepWallClock(e.wallStep);
            sent = cycle(receiver, clock, random);
        }
        const receiver::GeoPosition expected = receiver::moved(start, 0.01 * c.seconds, 360);
        EXPECT_NEAR(receiver.model().position.latitude, expected.latitude, 1e-12) << c.why;
        EXPECT_EQ(ggaPosition(sent[GGA]), joinedFields(written(expected, {}))) << c.why;
        EXPECT_EQ(field(sent[GGA], 1), c.lastTime) << c.why;
    }
}

TEST(SimulatedReceiver, AStandingReceiverRepeatsItsPositionTextInEveryFix)
{
    // Speed 0 over seconds, a minute's wrap and the same second again; later
    // a coordinate entered while standing, and a course turned.
    SimulatedReceiver receiver;
    receiver.model().speedKmh = 0;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f });
    const int steps[] = { 1, 1, 59, 0, 7, 1 };
    std::vector<std::string> positions;
    for (int seconds : steps) {
        clock.advanceSeconds(seconds);
        auto sent = cycle(receiver, clock, random);
        positions.push_back(ggaPosition(sent[GGA]));
        positions.push_back(rmcPosition(sent[RMC]));
    }
    for (const auto& p : positions)
        EXPECT_EQ(p, "5352.0820,N,01043.1200,E");

    receiver.enterLatitude({ 'S', "3352.50" });
    receiver.model().courseDegrees = 90;
    for (int i = 0; i < 3; ++i) {
        clock.advanceSeconds(1);
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(ggaPosition(sent[GGA]), "3352.5000,S,01043.1200,E") << "read as typed, written in the full form";
        EXPECT_EQ(rmcPosition(sent[RMC]), "3352.5000,S,01043.1200,E");
    }
}

TEST(SimulatedReceiver, MovesExactlyOverAnHourOfSlowCycles)
{
    // 1 km/h on course 60, a cycle every second for an hour: each step
    // moves less than a field's last digit, so reading the written text back
    // would go wrong by up to half a digit every second.
    SimulatedReceiver receiver;
    receiver.model().speedKmh = 1;
    receiver.model().courseDegrees = 60;
    FakeClock clock({ 2004, 10, 10, 12, 0, 0 });
    ScriptedRandomSource random({ 0.5f });
    receiver::GeoPosition exact = receiver.model().position;
    receiver::GeoPosition roundTrip = exact;
    Position lastFields = receiver.positionFields();
    cycle(receiver, clock, random);
    for (int s = 0; s < 3600; ++s) {
        clock.advanceSeconds(1);
        auto sent = cycle(receiver, clock, random);
        exact = receiver::moved(exact, 1 / 3600.0, 60);
        lastFields = written(exact, lastFields);
        ASSERT_EQ(ggaPosition(sent[GGA]),
            lastFields.latitude.field + "," + lastFields.latitude.hemisphere + "," + lastFields.longitude.field + ","
                + lastFields.longitude.hemisphere)
            << "after " << s + 1 << " s";
        roundTrip = degreesOf(written(receiver::moved(roundTrip, 1 / 3600.0, 60), lastFields));
    }
    EXPECT_EQ(receiver.model().position, exact);
    // One kilometre in all: 0.5 km north is 0.26948' of latitude.
    EXPECT_NEAR((exact.latitude - (53 + 52.082 / 60)) * 60, 0.5 / 111.325 * 60, 1e-6);
    EXPECT_EQ(lastFields.latitude.field, "5352.3515");
    // The fault this guards against: reading the rounded text back gains
    // (or, cut, loses) up to half a digit every second; over the hour that
    // is some 0.09' (170 m) of latitude off the track.
    EXPECT_GT(std::fabs(roundTrip.latitude - exact.latitude) * 60, 0.05);
}

TEST(SimulatedReceiver, ASetModelGoesIntoTheWholeCycle)
{
    SimulatedReceiver receiver;
    FakeClock clock({ 2004, 10, 10, 12, 35, 18 });
    ScriptedRandomSource random({ 0.75f });
    cycle(receiver, clock, random);
    receiver.model().satellitesInUse = 11;
    receiver.enterLatitude({ 'S', "0030.000" });
    clock.advanceSeconds(1);
    auto sent = cycle(receiver, clock, random);
    // Course 360 and 30 km/h: the S latitude moves north for 1 s.
    EXPECT_EQ(sent[GGA], "$GPGGA,123519,0029.9955,S,01043.1200,E,2,11,.5,0,M,3.0,M,7,2");
    EXPECT_EQ(sent[RMC], "$GPRMC,123519,A,0029.9955,S,01043.1200,E,16.2,360.0,101004,,");
    // GSV and GSA describe the GGA's fix: 11 satellites, HDOP .5.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 19, 11);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + GSV, sent.end() - 1), gsvSentences(sky));
    EXPECT_EQ(gsaOf(sent), gsaSentence(11, sky, 0.5f));
}

TEST(SimulatedReceiver, WritesCourseAndSpeedOfTheModel)
{
    struct Case {
        double course, kmh;
        const char* vtg;
    };
    const Case cases[] = {
        { 360, 30, "$GPVTG,360.0,T,,M,16.2,N,30,K" }, // the default
        { 1, 30, "$GPVTG,1.0,T,,M,16.2,N,30,K" }, { 359, 30, "$GPVTG,359.0,T,,M,16.2,N,30,K" },
        { 181, 250, "$GPVTG,181.0,T,,M,135.0,N,250,K" }, { 181, 0, "$GPVTG,181.0,T,,M,0.0,N,0,K" },
        { 90, 2, "$GPVTG,90.0,T,,M,1.1,N,2,K" }, // 2 km/h: 1.08 knots
        { 90, 100, "$GPVTG,90.0,T,,M,54.0,N,100,K" },
        { 89.5, 99.5, "$GPVTG,90.0,T,,M,54.0,N,100,K" }, // whole units, half to even
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.model().courseDegrees = c.course;
        receiver.model().speedKmh = c.kmh;
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(sent[VTG], c.vtg);
        // The RMC repeats knots and course.
        std::string vtg = c.vtg;
        EXPECT_EQ(field(sent[RMC], 7) + "," + field(sent[RMC], 8), field(vtg, 5) + "," + field(vtg, 1)) << sent[RMC];
    }
}

TEST(SimulatedReceiver, SatellitesDecideFixStateQualityTailStatusAndMode)
{
    struct Row {
        int satellites;
        receiver::FixState fix;
        const char* ggaTail; // from the quality on
        const char* rmcStatus;
        const char* gsaMode;
    };
    using receiver::FixState;
    // 0.75 draws an age of 7; 30 km/h is station 2.
    const Row rows[] = {
        { 12, FixState::DifferentialGps, "2,12,.5,0,M,3.0,M,7,2", "A", "3" },
        { 11, FixState::DifferentialGps, "2,11,.5,0,M,3.0,M,7,2", "A", "3" },
        { 10, FixState::Gps, "1,10,.5,0,M,3.0,M,,", "A", "3" },
        { 9, FixState::Gps, "1,09,.5,0,M,3.0,M,,", "A", "3" },
        { 8, FixState::Gps, "1,08,.5,0,M,3.0,M,,", "A", "3" },
        { 7, FixState::Gps, "1,07,.5,0,M,3.0,M,,", "A", "3" },
        { 6, FixState::Gps, "1,06,.5,0,M,3.0,M,,", "A", "3" },
        { 5, FixState::Gps, "1,05,.5,0,M,3.0,M,,", "A", "3" },
        { 4, FixState::Gps, "1,04,.5,0,M,3.0,M,,", "A", "3" },
        { 3, FixState::Gps, "1,03,.5,0,M,3.0,M,,", "A", "2" },
        // No fix is "V" in the RMC and mode 1 in the GSA.
        { 2, FixState::None, "0,02,.5,0,M,3.0,M,,", "V", "1" },
        { 1, FixState::None, "0,01,.5,0,M,3.0,M,,", "V", "1" },
        { 0, FixState::None, "0,00,.5,0,M,3.0,M,,", "V", "1" },
    };
    for (const auto& row : rows) {
        SimulatedReceiver receiver;
        receiver.model().satellitesInUse = row.satellites;
        EXPECT_EQ(receiver.model().fix(), row.fix) << row.satellites;
        FakeClock clock;
        ScriptedRandomSource random({ 0.75f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(sent[GGA].substr(sent[GGA].find(",E,") + 3), row.ggaTail) << sent[GGA];
        EXPECT_EQ(field(sent[RMC], 2), row.rmcStatus) << sent[RMC];
        EXPECT_GE(std::stoi(field(sent[GSV], 3)), row.satellites) << sent[GSV];
        EXPECT_EQ(field(gsaOf(sent), 2), row.gsaMode) << gsaOf(sent);
    }
}

TEST(SimulatedReceiver, DifferentialAgeAndStationFollowRandomAndSpeed)
{
    struct Case {
        float r;
        int kmh;
        const char* tail;
    };
    const Case cases[] = {
        { 0.0f, 30, ",0,2" }, // 30 km/h: station 2
        { 0.99999994f, 30, ",9,2" }, // the largest value below 1
        { 0.75f, 0, ",7,0" }, // speed 0
        { 0.75f, 250, ",7,20" }, // 250 km/h: floor(20.83)
        { 0.75f, 11, ",7,0" },
        { 0.75f, 12, ",7,1" },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.model().satellitesInUse = 11;
        receiver.model().speedKmh = c.kmh;
        FakeClock clock;
        ScriptedRandomSource random({ c.r });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(sent[GGA].substr(sent[GGA].size() - std::string(c.tail).size()), c.tail) << sent[GGA];
    }
}

TEST(SimulatedReceiver, HdopAndAltitudeAreWrittenAsStrNumber)
{
    struct Case {
        double hdop, metres;
        const char* hdopText;
        const char* altitude;
        const char* dops; // PDOP, HDOP, VDOP
    };
    const Case cases[] = {
        { 0, 50, "0", "50", "0,0,0" }, { 0.5, -50, ".5", "-50", ".9,.5,.8" }, { 1, 0, "1", "0", "1.9,1,1.6" },
        { 1.5, -10, "1.5", "-10", "2.8,1.5,2.4" }, { 10, 2000, "10", "2000", "18.9,10,16" },
        { 3.5, -2000, "3.5", "-2000", "6.6,3.5,5.6" }, { 0.5, 545.4, ".5", "545", ".9,.5,.8" }, // whole metres
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.model().hdop = c.hdop;
        receiver.model().altitudeMetres = c.metres;
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(field(sent[GGA], 8), c.hdopText) << sent[GGA];
        EXPECT_EQ(field(sent[GGA], 9), c.altitude) << sent[GGA];
        const std::string& gsa = gsaOf(sent);
        EXPECT_EQ(field(gsa, 15) + "," + field(gsa, 16) + "," + field(gsa, 17), c.dops) << gsa;
    }
}

TEST(SimulatedReceiver, DrawsOnlyTheAgeAtRandomAndTakesTheSkyFromTheFixTime)
{
    SimulatedReceiver receiver;
    receiver.model().satellitesInUse = 11; // quality 2: the age is drawn
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    clock.secondsPerReading = 1; // every reading is a second later
    ScriptedRandomSource random({ 0.3f, 0.9f });
    auto sent = cycle(receiver, clock, random);
    EXPECT_EQ(random.drawn(), 1u);
    EXPECT_EQ(field(sent[GGA], 13), "3") << sent[GGA]; // age from the draw
    EXPECT_EQ(field(sent[GGA], 1), "123520") << sent[GGA];
    // Later readings of the clock do not move the sky of this fix.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 20, 11);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + GSV, sent.end() - 1), gsvSentences(sky));
}

TEST(SimulatedReceiver, DatesAreSixDigitsOfTheClocksUtcDate)
{
    struct Case {
        ClockReading now;
        const char* time;
        const char* date;
    };
    const Case cases[] = {
        { { 2004, 10, 10, 12, 35, 19 }, "123519", "101004" },
        { { 2026, 1, 5, 23, 59, 59 }, "235959", "050126" }, // UTC as it comes: nothing added
        { { 2000, 12, 31, 0, 0, 0 }, "000000", "311200" },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        FakeClock clock(c.now);
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(field(sent[GGA], 1), c.time) << sent[GGA];
        EXPECT_EQ(field(sent[RMC], 1), c.time) << sent[RMC];
        EXPECT_EQ(field(sent[RMC], 9), c.date) << sent[RMC];
        EXPECT_EQ(sent[RMC].substr(sent[RMC].size() - 2), ",,") << sent[RMC];
    }
}

// A clock that hands out the readings it is given, the last one repeated.
class ScriptedClock : public Clock {
public:
    explicit ScriptedClock(std::vector<ClockReading> readings)
        : readings_(std::move(readings))
    {
    }
    ClockReading now() override { return readings_[next_ < readings_.size() - 1 ? next_++ : next_]; }
    double monotonicSeconds() override { return 0; }

private:
    std::vector<ClockReading> readings_;
    std::size_t next_ = 0;
};

TEST(SimulatedReceiver, TheRmcKeepsTheDateOfItsGgaOverMidnight)
{
    struct Case {
        ClockReading gga, rmc;
        const char* timeAndDate;
    };
    const Case cases[] = {
        { { 2025, 3, 1, 23, 59, 59 }, { 2025, 3, 2, 0, 0, 0 }, "235959 010325" },
        { { 2024, 2, 29, 23, 59, 59 }, { 2024, 3, 1, 0, 0, 0 }, "235959 290224" }, // leap year
        { { 2025, 12, 31, 23, 59, 59 }, { 2026, 1, 1, 0, 0, 1 }, "235959 311225" },
        { { 2025, 6, 30, 23, 59, 59 }, { 2025, 7, 1, 0, 0, 0 }, "235959 300625" },
        // A clock stepped back during the day is no midnight.
        { { 2004, 10, 10, 12, 35, 20 }, { 2004, 10, 10, 12, 35, 19 }, "123520 101004" },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        ScriptedClock clock({ c.gga, c.rmc });
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(field(sent[RMC], 1) + " " + field(sent[RMC], 9), c.timeAndDate) << sent[RMC];
    }
}

TEST(SimulatedReceiver, CarriesTheHemisphereLettersOfTheMovedPosition)
{
    struct Case {
        Coordinate latitude, longitude;
        double course;
        const char* position; // GGA fields 2 to 5
        const char* rmcCourse; // the course held after the move
    };
    // 250 km/h for 59 s.
    const Case cases[] = {
        { { 'S', "0030.000" }, { 'W', "00010.000" }, 360, "0027.7918,S,00010.0000,W", "360.0" }, // north lowers S
        { { 'S', "0000.060" }, { 'E', "01043.120" }, 360, "0002.1482,N,01043.1200,E", "360.0" }, // over the equator
        { { 'N', "5352.082" }, { 'W', "00000.060" }, 90, "5352.0820,N,00003.6850,E", "90.0" }, // over 0 east
        { { 'N', "0000.000" }, { 'E', "17959.990" }, 90, "0000.0000,N,17957.8018,W", "90.0" }, // over 180
        { { 'N', "8959.990" }, { 'E', "01043.120" }, 360, "8957.8018,N,16916.8800,W", "180.0" }, // over the pole
        { { 'S', "8959.990" }, { 'W', "16916.880" }, 180, "8957.8018,S,01043.1200,E", "360.0" }, // and the other
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        FakeClock clock({ 2004, 10, 10, 12, 34, 20 });
        ScriptedRandomSource random({ 0.5f });
        cycle(receiver, clock, random);
        receiver.enterLatitude(c.latitude);
        receiver.enterLongitude(c.longitude);
        receiver.model().courseDegrees = c.course;
        receiver.model().speedKmh = 250;
        clock.set({ 2004, 10, 10, 12, 35, 19 });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(sent[GGA], std::string("$GPGGA,123519,") + c.position + ",1,04,.5,0,M,3.0,M,,");
        EXPECT_EQ(rmcPosition(sent[RMC]), c.position) << sent[RMC];
        EXPECT_EQ(field(sent[RMC], 8), c.rmcCourse) << sent[RMC];
        EXPECT_EQ(field(sent[VTG], 1), c.rmcCourse) << sent[VTG];
    }
}

TEST(SimulatedReceiver, AnEnteredPositionIsReadAsTypedAndWrittenInTheFullForm)
{
    struct Case {
        Coordinate latitude, longitude;
        const char* position; // GGA fields 2 to 5 of the first fix
    };
    const Case cases[] = {
        { { 'S', "1234.5" }, { 'E', "01043.120" }, "1234.5000,S,01043.1200,E" },
        { { 'N', "4807.038" }, { 'W', "01131.000" }, "4807.0380,N,01131.0000,W" },
        { { 'N', "5000.00" }, { 'W', "00100.000" }, "5000.0000,N,00100.0000,W" },
        { { 'N', "5400" }, { 'E', "01000" }, "5400.0000,N,01000.0000,E" }, // whole minutes get their point
        { { 'N', "5359.99995" }, { 'E', "00959.99995" }, "5400.0000,N,01000.0000,E" }, // rounded, not cut
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.enterLatitude(c.latitude);
        receiver.enterLongitude(c.longitude);
        EXPECT_EQ(receiver.model().position, degreesOf({ c.latitude, c.longitude }));
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(sent[GGA], std::string("$GPGGA,123519,") + c.position + ",1,04,.5,0,M,3.0,M,,");
        const std::string firstLongitude = field(sent[GGA], 4);
        clock.advanceSeconds(1);
        sent = cycle(receiver, clock, random);
        EXPECT_NE(field(sent[GGA], 2), field(std::string("$GPGGA,,") + c.position, 2)) << "moved north: written anew";
        EXPECT_EQ(field(sent[GGA], 4), firstLongitude) << "not moved east: the same text";
    }
}

TEST(SimulatedReceiver, TextBeyondTheGlobeIsEnteredAsThePlaceItMeans)
{
    struct Case {
        Coordinate latitude, longitude;
        const char* position; // GGA fields 2 to 5
    };
    const Case cases[] = {
        { { 'N', "9500" }, { 'E', "19000" }, "9000.0000,N,17000.0000,W" },
        { { 'S', "9959.9" }, { 'W', "1795959.8" }, "9000.0000,S,08140.2000,E" }, // 179 + 5959.8' is 278.33 W
        { { 'N', "5352.082" }, { 'E', "54000" }, "5352.0820,N,18000.0000,W" }, // 540 is 180, written as -180
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.enterLatitude(c.latitude);
        receiver.enterLongitude(c.longitude);
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(receiver, clock, random);
        EXPECT_EQ(ggaPosition(sent[GGA]), c.position) << c.latitude.field << " " << c.longitude.field;
    }
}

} // namespace
