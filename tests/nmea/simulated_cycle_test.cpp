#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "nmea/constellation.h"
#include "nmea/sentence_builders.h"
#include "nmea/simulated_cycle.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "state/window_state.h"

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

// Runs one cycle; `onSend(index)` runs inside the send operation after the
// sentence was recorded, as the transmission's evaluation would.
std::vector<std::string> cycle(
    WindowState& state, Clock& clock, RandomSource& random, const std::function<void(int)>& onSend = {})
{
    std::vector<std::string> sent;
    simulatedCycle(state, clock, random, [&] {
        sent.push_back(state.currentSentence);
        if (onSend)
            onSend(static_cast<int>(sent.size()) - 1);
    });
    return sent;
}

// What the evaluation does with the position of a sent GGA or RMC: writes
// letter + field back into Text2 and Text3.
void writeBackPosition(WindowState& state, const std::string& sentence)
{
    std::regex fix(R"(^\$GP(GGA|RMC),\d{6},(?:[AV],)?([^,]*),([NS]),([^,]*),([EW]),)");
    std::smatch m;
    if (std::regex_search(sentence, m, fix)) {
        state.text2.set(m[3].str() + m[2].str());
        state.text3.set(m[5].str() + m[4].str());
    }
}

std::string field(const std::string& sentence, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = sentence.find(',', start) + 1;
    return sentence.substr(start, sentence.find(',', start) - start);
}

TEST(SimulatedCycle, BuildsTheSentencesFromTheInitialState)
{
    WindowState state;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f, 0.25f });
    auto sent = cycle(state, clock, random);
    ASSERT_EQ(sent.size(), 5u) << "four satellites fill one GSV message";
    EXPECT_EQ(sent[VTG], "$GPVTG,360.0,T,,M,16.2,N,30,K");
    EXPECT_EQ(sent[GGA], "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,");
    // Date ddmmyy, magnetic variation empty.
    EXPECT_EQ(sent[RMC], "$GPRMC,123519,A,5352.082,N,01043.120,E,16.2,360.0,101004,,");
    // The sky of the GGA's time, drawn from the clock alone.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 19, 4);
    EXPECT_EQ(sent[GSV], gsvSentences(sky).at(0));
    EXPECT_EQ(gsaOf(sent), gsaSentence(4, sky, 0.5f));
    EXPECT_EQ(random.drawn(), 0u) << "nothing is drawn without differential data";
    EXPECT_EQ(state.lastGgaTime, "123519");
    EXPECT_EQ(state.currentSentence, sent.back());
}

TEST(SimulatedCycle, MovesFromTheWrittenBackPositionBySecondsSinceTheLastGga)
{
    WindowState state;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f });
    auto evaluate = [&](int) { writeBackPosition(state, state.currentSentence); };

    auto first = cycle(state, clock, random, evaluate);
    EXPECT_EQ(field(first[GGA], 2), "5352.082") << first[GGA] << " (the first GGA is never moved)";
    clock.advanceSeconds(1);
    auto second = cycle(state, clock, random, evaluate);
    EXPECT_EQ(second[GGA], "$GPGGA,123520,5352.0864,N,01043.120,E,1,04,.5,0,M,3.0,M,,");
    EXPECT_EQ(second[RMC], "$GPRMC,123520,A,5352.0864,N,01043.120,E,16.2,360.0,101004,,");
    EXPECT_EQ(state.text2.get(), "N5352.0864");

    // Over the minute: stamp 123520, clock second 2 of the next minute = 42 s.
    // 30 km/h x 42 s = 0.35 km = .18864' on top of the exact 52.0864910',
    // not on the field's 52.0864: what the field cut off is carried.
    clock.set({ 2004, 10, 10, 12, 36, 2 });
    auto third = cycle(state, clock, random, evaluate);
    EXPECT_EQ(field(third[GGA], 2), "5352.2751") << third[GGA];
}

TEST(SimulatedCycle, ALaterTransmissionMovesBySecondsSinceThePreviousOne)
{
    WindowState state;
    state.lastGgaTime = "101059"; // left by an earlier transmission
    FakeClock clock({ 2004, 10, 10, 12, 0, 0 });
    ScriptedRandomSource random({ 0.5f });
    auto sent = cycle(state, clock, random);
    EXPECT_EQ(field(sent[GGA], 2), "5352.0864") << sent[GGA]; // one second within the minute
}

TEST(SimulatedCycle, ReadsCourseAndSpeedOnceAndTheFixWhenTheGgaIsBuilt)
{
    WindowState state;
    state.lastGgaTime = "123518";
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.75f });
    auto sent = cycle(state, clock, random, [&](int index) {
        if (index == VTG) {
            state.hScroll1.set(269); // course 90: too late for this cycle
            state.vScroll1.set(0); // 250 km/h: too late
            state.vScroll2.set(1); // 11 satellites: the GGA sees it
            state.text2.set("S0030.000"); // the GGA starts from here
        }
        if (index == GGA) {
            state.text2.set("N1111.111"); // the RMC repeats the GGA anyway
            state.hScroll2.set(3); // HDOP 1.5: too late for this fix
            state.vScroll2.set(9); // 3 satellites: too late for this fix
        }
    });
    // Course 360 and 30 km/h all through; the S latitude moves north.
    EXPECT_EQ(sent[GGA], "$GPGGA,123519,0029.9955,S,01043.120,E,2,11,.5,0,M,3.0,M,7,2");
    EXPECT_EQ(sent[RMC], "$GPRMC,123519,A,0029.9955,S,01043.120,E,16.2,360.0,101004,,");
    // GSV and GSA describe the GGA's fix: 11 satellites, HDOP .5.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 19, 11);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + GSV, sent.end() - 1), gsvSentences(sky));
    EXPECT_EQ(gsaOf(sent), gsaSentence(11, sky, 0.5f));
}

TEST(SimulatedCycle, CourseAndSpeedFollowTheScrollBars)
{
    struct Case {
        int hScroll1, vScroll1;
        const char* vtg;
    };
    const Case cases[] = {
        { 179, 220, "$GPVTG,360.0,T,,M,16.2,N,30,K" }, // the initial state
        { 180, 220, "$GPVTG,1.0,T,,M,16.2,N,30,K" }, // one step right
        { 178, 220, "$GPVTG,359.0,T,,M,16.2,N,30,K" }, // one step left
        { 0, 0, "$GPVTG,181.0,T,,M,135.0,N,250,K" }, // both ends are 181
        { 360, 250, "$GPVTG,181.0,T,,M,0.0,N,0,K" },
        { 269, 248, "$GPVTG,90.0,T,,M,1.1,N,2,K" }, // 2 km/h: 1.08 knots
        { 269, 150, "$GPVTG,90.0,T,,M,54.0,N,100,K" },
    };
    for (const auto& c : cases) {
        WindowState state;
        state.hScroll1.set(c.hScroll1);
        state.vScroll1.set(c.vScroll1);
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(sent[VTG], c.vtg);
        // The RMC repeats knots and course.
        std::string vtg = c.vtg;
        EXPECT_EQ(field(sent[RMC], 7) + "," + field(sent[RMC], 8), field(vtg, 5) + "," + field(vtg, 1)) << sent[RMC];
    }
}

TEST(SimulatedCycle, SatellitesDecideQualityTailStatusAndMode)
{
    struct Row {
        int v;
        const char* ggaTail; // from the quality on
        const char* rmcStatus;
        const char* gsaMode;
    };
    // 0.75 draws an age of 7; 30 km/h is station 2.
    const Row rows[] = {
        { 0, "2,12,.5,0,M,3.0,M,7,2", "A", "3" },
        { 1, "2,11,.5,0,M,3.0,M,7,2", "A", "3" },
        { 2, "1,10,.5,0,M,3.0,M,,", "A", "3" },
        { 3, "1,09,.5,0,M,3.0,M,,", "A", "3" },
        { 4, "1,08,.5,0,M,3.0,M,,", "A", "3" },
        { 5, "1,07,.5,0,M,3.0,M,,", "A", "3" },
        { 6, "1,06,.5,0,M,3.0,M,,", "A", "3" },
        { 7, "1,05,.5,0,M,3.0,M,,", "A", "3" },
        { 8, "1,04,.5,0,M,3.0,M,,", "A", "3" },
        { 9, "1,03,.5,0,M,3.0,M,,", "A", "2" },
        // No fix is "V" in the RMC and mode 1 in the GSA.
        { 10, "0,02,.5,0,M,3.0,M,,", "V", "1" },
        { 11, "0,01,.5,0,M,3.0,M,,", "V", "1" },
        { 12, "0,00,.5,0,M,3.0,M,,", "V", "1" },
    };
    for (const auto& row : rows) {
        WindowState state;
        state.vScroll2.set(row.v);
        FakeClock clock;
        ScriptedRandomSource random({ 0.75f });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(sent[GGA].substr(sent[GGA].find(",E,") + 3), row.ggaTail) << sent[GGA];
        EXPECT_EQ(field(sent[RMC], 2), row.rmcStatus) << sent[RMC];
        EXPECT_GE(std::stoi(field(sent[GSV], 3)), 12 - row.v) << sent[GSV];
        EXPECT_EQ(field(gsaOf(sent), 2), row.gsaMode) << gsaOf(sent);
    }
}

TEST(SimulatedCycle, DifferentialAgeAndStationFollowRandomAndSpeed)
{
    struct Case {
        float r;
        int vScroll1;
        const char* tail;
    };
    const Case cases[] = {
        { 0.0f, 220, ",0,2" }, // 30 km/h: station 2
        { 0.99999994f, 220, ",9,2" }, // the largest value below 1
        { 0.75f, 250, ",7,0" }, // speed 0
        { 0.75f, 0, ",7,20" }, // 250 km/h: floor(20.83)
        { 0.75f, 239, ",7,0" }, // 11 km/h
        { 0.75f, 238, ",7,1" }, // 12 km/h
    };
    for (const auto& c : cases) {
        WindowState state;
        state.vScroll2.set(1);
        state.vScroll1.set(c.vScroll1);
        FakeClock clock;
        ScriptedRandomSource random({ c.r });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(sent[GGA].substr(sent[GGA].size() - std::string(c.tail).size()), c.tail) << sent[GGA];
    }
}

TEST(SimulatedCycle, HdopAndAltitudeAreWrittenAsStrNumber)
{
    struct Case {
        int hScroll2, vScroll3;
        const char* hdop;
        const char* altitude;
        const char* dops; // PDOP, HDOP, VDOP
    };
    const Case cases[] = {
        { 0, -5, "0", "50", "0,0,0" },
        { 1, 5, ".5", "-50", ".9,.5,.8" },
        { 2, 0, "1", "0", "1.9,1,1.6" },
        { 3, 1, "1.5", "-10", "2.8,1.5,2.4" },
        { 20, -200, "10", "2000", "18.9,10,16" },
        { 7, 200, "3.5", "-2000", "6.6,3.5,5.6" },
    };
    for (const auto& c : cases) {
        WindowState state;
        state.hScroll2.set(c.hScroll2);
        state.vScroll3.set(c.vScroll3);
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(field(sent[GGA], 8), c.hdop) << sent[GGA];
        EXPECT_EQ(field(sent[GGA], 9), c.altitude) << sent[GGA];
        const std::string& gsa = gsaOf(sent);
        EXPECT_EQ(field(gsa, 15) + "," + field(gsa, 16) + "," + field(gsa, 17), c.dops) << gsa;
    }
}

TEST(SimulatedCycle, DrawsOnlyTheAgeAtRandomAndTakesTheSkyFromTheGgaTime)
{
    WindowState state;
    state.vScroll2.set(1); // quality 2: the age is drawn
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    clock.secondsPerReading = 1; // every reading is a second later
    ScriptedRandomSource random({ 0.3f, 0.9f });
    auto sent = cycle(state, clock, random);
    EXPECT_EQ(random.drawn(), 1u);
    EXPECT_EQ(field(sent[GGA], 13), "3") << sent[GGA]; // age from the draw
    EXPECT_EQ(field(sent[GGA], 1), "123520") << sent[GGA];
    // Later readings of the clock do not move the sky of this fix.
    const auto sky = satellitesInView(12 * 3600 + 35 * 60 + 20, 11);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + GSV, sent.end() - 1), gsvSentences(sky));
}

TEST(SimulatedCycle, DatesAreSixDigitsOfTheClocksUtcDate)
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
        WindowState state;
        FakeClock clock(c.now);
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random);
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

private:
    std::vector<ClockReading> readings_;
    std::size_t next_ = 0;
};

TEST(SimulatedCycle, TheRmcKeepsTheDateOfItsGgaOverMidnight)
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
        WindowState state;
        ScriptedClock clock({ c.gga, c.rmc });
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(field(sent[RMC], 1) + " " + field(sent[RMC], 9), c.timeAndDate) << sent[RMC];
    }
}

TEST(SimulatedCycle, CarriesTheHemisphereLettersOfTheMovedPosition)
{
    struct Case {
        const char* text2;
        const char* text3;
        int hScroll1; // course
        const char* position; // GGA fields 2 to 5
    };
    // 250 km/h for 59 s.
    const Case cases[] = {
        { "S0030.000", "W00010.000", 179, "0027.7917,S,00010,W" }, // north lowers S
        { "S0000.060", "E01043.120", 179, "0002.1482,N,01043.120,E" }, // over the equator
        { "N5352.082", "W00000.060", 269, "5352.0819,N,00003.685,E" }, // over the prime meridian
        { "N0000.000", "E17959.990", 269, "0000,N,17957.801,W" }, // over 180
        { "N8959.990", "E01043.120", 179, "9000,N,01043.120,E" }, // stops at the pole
    };
    for (const auto& c : cases) {
        WindowState state;
        state.text2.set(c.text2);
        state.text3.set(c.text3);
        state.hScroll1.set(c.hScroll1);
        state.vScroll1.set(0);
        state.lastGgaTime = "123420";
        FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random, [&](int) { writeBackPosition(state, state.currentSentence); });
        const std::string expected = std::string("$GPGGA,123519,") + c.position + ",1,04,.5,0,M,3.0,M,,";
        EXPECT_EQ(sent[GGA], expected);
        EXPECT_NE(sent[RMC].find(c.position), std::string::npos) << sent[RMC];
        // What the evaluation writes back is the next cycle's start.
        EXPECT_EQ(state.lastGgaLatitude, state.text2.get()) << sent[GGA];
        EXPECT_EQ(state.lastGgaLongitude, state.text3.get()) << sent[GGA];
    }
}

TEST(SimulatedCycle, AnUnreadablePositionFieldReadsAsTheLastGgasPosition)
{
    const std::regex wellFormed(R"(^\$GPGGA,\d{6},\d{4}(\.\d+)?,[NS],\d{5}(\.\d+)?,[EW],[012],\d\d,)");
    struct Case {
        const char* text2;
        const char* text3;
        const char* position; // GGA fields 2 to 5 of the first GGA since start
    };
    const Case unmoved[] = {
        { "", "E01043.120", "5352.082,N,01043.120,E" },
        { "X5352.082", "W00100.000", "5352.082,N,00100.000,W" },
        { "N", "", "5352.082,N,01043.120,E" },
        { "Nabc", "E", "5352.082,N,01043.120,E" },
        { "S12,34", "E01043*12", "5352.082,N,01043.120,E" },
        { "S1234.5", "N01043.120", "1234.5,S,01043.120,E" },
        // Blanks around and a lower-case letter are forgiven.
        { " n4807.038 ", "w01131.000 ", "4807.038,N,01131.000,W" },
    };
    for (const auto& c : unmoved) {
        WindowState state;
        state.text2.set(c.text2);
        state.text3.set(c.text3);
        FakeClock clock;
        ScriptedRandomSource random({ 0.5f });
        auto sent = cycle(state, clock, random);
        EXPECT_EQ(sent[GGA], std::string("$GPGGA,123519,") + c.position + ",1,04,.5,0,M,3.0,M,,")
            << c.text2 << " / " << c.text3;
        EXPECT_TRUE(std::regex_search(sent[GGA], wellFormed)) << sent[GGA];
    }

    // Later: the last GGA's position, moved as usual.
    WindowState state;
    FakeClock clock({ 2004, 10, 10, 12, 35, 19 });
    ScriptedRandomSource random({ 0.5f });
    state.text2.set("S0030.000");
    cycle(state, clock, random);
    EXPECT_EQ(state.lastGgaLatitude, "S0030.000");
    EXPECT_EQ(state.lastGgaLongitude, "E01043.120");
    state.text2.set("S"); // the user is typing
    state.text3.set("W0000.5x");
    clock.advanceSeconds(1);
    auto sent = cycle(state, clock, random);
    EXPECT_EQ(sent[GGA], "$GPGGA,123520,0029.9955,S,01043.120,E,1,04,.5,0,M,3.0,M,,");
    EXPECT_EQ(sent[RMC], "$GPRMC,123520,A,0029.9955,S,01043.120,E,16.2,360.0,101004,,");
    EXPECT_EQ(state.lastGgaLatitude, "S0029.9955");
}

} // namespace
