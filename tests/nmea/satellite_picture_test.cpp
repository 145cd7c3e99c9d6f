#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "nmea/constellation.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "platform/write_queue.h"
#include "tests/support/sentence_fields.h"
#include "transmission/line_guard.h"

// Every satellite rule on the built cycle, over the clock times of a whole
// day and every count of satellites in use: what a consumer's sky view and
// used-satellite count rely on.
using namespace korvane;

namespace {

using korvane::testing::fieldsOf;

bool isNumber(const std::string& text, int digits)
{
    if (static_cast<int>(text.size()) != digits)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Checks one cycle; returns the first broken rule, or "".
std::string brokenRule(const std::vector<std::string>& cycle)
{
    const auto gga = fieldsOf(cycle.at(1));
    const int used = std::stoi(gga.at(7));
    std::set<int> inView;
    int announced = -1;
    int messages = 0;
    const auto gsa = fieldsOf(cycle.back());
    if (gsa.at(0) != "$GPGSA")
        return "the cycle ends with the GSA";
    for (std::size_t i = 3; i + 1 < cycle.size(); ++i) {
        const auto f = fieldsOf(cycle[i]);
        if (f.at(0) != "$GPGSV")
            return "GSV messages follow the RMC: " + cycle[i];
        ++messages;
        const int total = std::stoi(f.at(1));
        if (std::stoi(f.at(2)) != messages)
            return "messages numbered in order: " + cycle[i];
        if (total != static_cast<int>(cycle.size()) - 4)
            return "the message total is the count of GSV messages: " + cycle[i];
        const int count = std::stoi(f.at(3));
        if (announced >= 0 && count != announced)
            return "every message gives the same count in view: " + cycle[i];
        announced = count;
        if ((f.size() - 4) % 4 != 0 || f.size() > 4 + 16)
            return "up to four whole satellite blocks: " + cycle[i];
        for (std::size_t b = 4; b < f.size(); b += 4) {
            if (!isNumber(f[b], 2) || !isNumber(f[b + 1], 2) || !isNumber(f[b + 2], 3))
                return "number fields with leading zeros: " + cycle[i];
            const int prn = std::stoi(f[b]);
            const int elevation = std::stoi(f[b + 1]);
            const int azimuth = std::stoi(f[b + 2]);
            if (prn < 1 || prn > 32 || !inView.insert(prn).second)
                return "distinct satellite numbers from 1 to 32: " + cycle[i];
            if (elevation > 90 || azimuth > 359)
                return "elevation 0-90, azimuth 0-359: " + cycle[i];
            if (!f[b + 3].empty() && !isNumber(f[b + 3], 2))
                return "signal 00-99 or empty: " + cycle[i];
        }
    }
    if (static_cast<int>(inView.size()) != announced)
        return "the count in view equals the satellites listed";
    if (announced < used)
        return "at least as many in view as the GGA uses";

    const std::string mode = gsa.at(2);
    std::set<int> listed;
    for (int slot = 3; slot < 15; ++slot) {
        if (gsa.at(slot).empty())
            continue;
        const int prn = std::stoi(gsa.at(slot));
        if (!inView.count(prn) || !listed.insert(prn).second)
            return "GSA lists distinct satellites in view: " + cycle.back();
    }
    const bool fix = gga.at(6) != "0";
    if (static_cast<int>(listed.size()) != (fix ? used : 0))
        return "GSA lists the GGA's count (none without a fix): " + cycle.back();
    if (mode != (used >= 4 ? "3" : used == 3 ? "2" : "1"))
        return "GSA mode follows the fix: " + cycle.back();
    const double pdop = std::stod(gsa.at(15));
    const double hdop = std::stod(gsa.at(16));
    const double vdop = std::stod(gsa.at(17));
    if (hdop != std::stod(gga.at(8)))
        return "GSA's HDOP is the GGA's: " + cycle.back();
    if (pdop < hdop || std::fabs(pdop - std::sqrt(hdop * hdop + vdop * vdop)) > 0.051)
        return "PDOP >= HDOP and PDOP^2 = HDOP^2 + VDOP^2: " + cycle.back();
    if (hdop > 0 && (vdop <= 0 || vdop > 3 * hdop))
        return "a plausible VDOP: " + cycle.back();
    return "";
}

// The sentences of a cycle without their checksums.
std::vector<std::string> cycleAt(int secondsOfDay, int satellites, float hdop = 0.5f)
{
    nmea::SimulatedReceiver receiver;
    receiver.model().satellitesInUse = satellites;
    receiver.model().hdop = hdop;
    platform::FakeClock clock({ 2004, 10, 10, secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60 });
    platform::ScriptedRandomSource random({ 0.5f });
    std::vector<std::string> cycle;
    for (const auto& sentence : receiver.cycle(clock, random))
        cycle.push_back(sentence.substr(0, sentence.rfind('*')));
    return cycle;
}

TEST(SatellitePicture, EveryRuleHoldsAllDayForEveryCount)
{
    int checked = 0;
    // A stride that is prime to the minute and the hour meets every clock
    // second and minute value; the HDOP runs through its 21 steps.
    for (int t = 0; t < 86400; t += 127) {
        for (int satellites = 0; satellites <= 12; ++satellites) {
            const int second = (t + satellites * 6653) % 86400;
            const auto cycle = cycleAt(second, satellites, 0.5f * static_cast<float>((t / 127) % 21));
            const std::string broken = brokenRule(cycle);
            ASSERT_EQ(broken, "") << "at second " << second << " with " << satellites << " satellites: " << cycle.at(1);
            ++checked;
        }
    }
    EXPECT_GT(checked, 8000);
}

TEST(SatellitePicture, ACycleAtTheDefaultsStaysUnder400Characters)
{
    for (int t = 0; t < 86400; t += 60) {
        std::size_t length = 0;
        for (const auto& s : cycleAt(t, 4))
            length += text::framed(text::withChecksum(s)).size();
        ASSERT_LT(length, 400u) << "at second " << t;
    }
}

TEST(SatellitePicture, TheLongestCycleFitsWhatTheLineGuardLetsThrough)
{
    // Twelve satellites (three GSV messages and D-GPS), HDOP 10 and 250 km/h:
    // a whole cycle that starts on a line holding as much as the guard lets
    // through still reaches a consumer at 4800 baud (480 bytes a second)
    // before a close gives up on the line.
    for (int t = 0; t < 86400; t += 97) {
        nmea::SimulatedReceiver receiver;
        receiver::ReceiverModel& model = receiver.model();
        model.satellitesInUse = 12;
        model.hdop = 10;
        model.speedKmh = 250;
        model.altitudeMetres = -2000;
        model.courseDegrees = 181;
        platform::FakeClock clock({ 2004, 10, 10, t / 3600, t / 60 % 60, t % 60 });
        platform::ScriptedRandomSource random({ 0.99f });
        std::size_t length = 0;
        for (const auto& sentence : receiver.cycle(clock, random))
            length += text::framed(sentence).size();
        ASSERT_LE(cycleBacklogLimit + length, 480u * platform::closeDeadline.count() / 1000) << "at second " << t;
    }
}

TEST(SatellitePicture, TheSkyMovesSlowlyAndRunsOnOverMidnight)
{
    // A second later every satellite still in view is within a degree of
    // where it was, also from 23:59:59 to 00:00:00.
    for (int t = 0; t < 86400; t += 31) {
        const int next = (t + 1) % 86400;
        const auto before = nmea::satellitesInView(t, 12);
        const auto after = nmea::satellitesInView(next, 12);
        int kept = 0;
        for (const auto& a : after) {
            for (const auto& b : before) {
                if (a.prn == b.prn) {
                    ++kept;
                    EXPECT_LE(std::abs(a.elevation - b.elevation), 1) << t << " prn " << a.prn;
                }
            }
        }
        EXPECT_GE(kept, 10) << "at second " << t;
    }
    const auto last = nmea::satellitesInView(86399, 12);
    const auto first = nmea::satellitesInView(0, 12);
    EXPECT_EQ(last.front().prn, first.front().prn);

    // Over an hour the picture changes: satellites set and others rise.
    const auto hourLater = nmea::satellitesInView(3600, 12);
    std::set<int> a, b;
    for (const auto& s : first)
        a.insert(s.prn);
    for (const auto& s : hourLater)
        b.insert(s.prn);
    EXPECT_NE(a, b);
}

} // namespace
