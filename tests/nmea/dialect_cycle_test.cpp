/*
 * Drives SimulatedReceiver through single cycles at chosen times of day, using a fake clock and a
 * scripted random value. Each cycle's sentences are split into fields and checked against the
 * OutputForm. The checks cover which heads appear and in what order, the quality and mode fields,
 * ZDA and HDT, each satellite system's GSV and GSA, how the sky model deals used satellites, and
 * the line length. brokenSkyRule gathers one cycle's GSV and GSA per system and returns the first
 * rule broken, or "". This lets the day-long loops assert a single string per cycle.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "nmea/gnss_sky.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "tests/nmea/bare_cycle.h"
#include "tests/support/sentence_fields.h"

// The cycle in each form: which sentences, their talkers and marks, the sky
// of every system over a whole day, and the length of the longest sentence.
using namespace korvane;
using namespace korvane::nmea;
using korvane::testing::fieldsOf;

namespace {

// Sets only the dialect, the sentence list and the mark; the talker is left unset. An empty list
// gives the dialect's own sentences, as the first two head cases show.
OutputForm formOf(Dialect dialect, std::vector<SentenceType> sentences = {}, bool markSimulated = false)
{
    OutputForm form;
    form.dialect = dialect;
    form.sentences = std::move(sentences);
    form.markSimulated = markSimulated;
    return form;
}

// All nine sentence types. With this list, a classic cycle sends its sentences in this order.
const std::vector<SentenceType> everySentence { SentenceType::Rmc, SentenceType::Gga, SentenceType::Gsa,
    SentenceType::Gsv, SentenceType::Vtg, SentenceType::Gll, SentenceType::Zda, SentenceType::Gns, SentenceType::Hdt };

// One cycle at `secondsOfDay`, each checksum checked and cut off.
std::vector<std::string> cycleAt(SimulatedReceiver& receiver, int secondsOfDay)
{
    // 45319 s splits into 12 h, 35 min and 19 s, which is the 123519 expected in the ZDA below. A
    // fresh clock and one scripted random value are used for every cycle.
    platform::FakeClock clock({ 2004, 10, 10, secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60 });
    platform::ScriptedRandomSource random({ 0.42f });
    return korvane::testing::bareCycle(receiver, clock, random);
}

// Field 0 of each sentence: the $, the talker and the type, as in "$GPGGA".
std::vector<std::string> heads(const std::vector<std::string>& cycle)
{
    std::vector<std::string> out;
    for (const auto& s : cycle)
        out.push_back(fieldsOf(s).at(0));
    return out;
}

// Skips the $ and the two talker letters, so the type matches under any talker. Returns the first
// match, or nullptr when the type is absent.
const std::vector<std::string>* sentenceOf(const std::vector<std::vector<std::string>>& fields, const char* type)
{
    for (const auto& f : fields)
        if (f.at(0).substr(3) == type)
            return &f;
    return nullptr;
}

TEST(DialectCycle, SentencesTalkersAndMarksFollowTheForm)
{
    // talker replaces the form's talker. heads is the expected order of sentence heads.
    struct Case {
        const char* what;
        OutputForm form;
        std::optional<std::string> talker;
        std::vector<std::string> heads;
    };
    // From the cases: a chosen talker replaces GP or GN on the position sentences, but GSA and GSV
    // keep their own talkers. nmea-4.11 sends four GN GSAs and one GSV each for GP, GL, GA and GB.
    const Case cases[] = {
        { "classic", formOf(Dialect::Classic), std::nullopt, { "$GPVTG", "$GPGGA", "$GPRMC", "$GPGSV", "$GPGSA" } },
        { "nmea-4.11", formOf(Dialect::Nmea411), std::nullopt,
            { "$GNRMC", "$GNVTG", "$GNGGA", "$GNGNS", "$GNGSA", "$GNGSA", "$GNGSA", "$GNGSA", "$GPGSV", "$GLGSV",
                "$GAGSV", "$GBGSV", "$GNGLL" } },
        { "classic, chosen, in their order", formOf(Dialect::Classic, everySentence), "II",
            { "$IIRMC", "$IIGGA", "$GPGSA", "$GPGSV", "$IIVTG", "$IIGLL", "$IIZDA", "$IIGNS", "$IIHDT" } },
        { "nmea-4.11, chosen, GSV and GSA stay per system",
            formOf(Dialect::Nmea411, { SentenceType::Gsv, SentenceType::Hdt, SentenceType::Gsa, SentenceType::Gga }),
            "GP",
            { "$GPGSV", "$GLGSV", "$GAGSV", "$GBGSV", "$GPHDT", "$GNGSA", "$GNGSA", "$GNGSA", "$GNGSA", "$GPGGA" } },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        // The talker is set after the form is replaced, because the whole-form assignment would
        // overwrite it.
        receiver.form() = c.form;
        receiver.form().talker = c.talker;
        EXPECT_EQ(heads(cycleAt(receiver, 45319)), c.heads) << c.what;
    }
}

// What each position sentence says beyond its values, per dialect and mark.
TEST(DialectCycle, ModeIndicatorsNavigationalStatusAndSimulatedQuality)
{
    // satellites sets satellitesInUse. quality is the expected GGA fix quality.
    struct Case {
        const char* what;
        Dialect dialect;
        bool mark;
        int satellites;
        const char* quality;
        // The fields after the RMC's date, the VTG's after K, the GLL's after the time, the GNS mode.
        std::vector<std::string> rmcTail, vtgTail, gllTail;
        const char* gnsModes;
    };
    // In these cases, 11 in use gives quality 2 with D modes, fewer than 3 gives quality 0 with V
    // and N, and a mark gives 8 and S. A mark never changes a no-fix result. nmea-4.11 gives one
    // GNS mode letter per system, and with 3 in use, dealt one each to three systems, the fourth
    // gets N.
    const Case cases[] = {
        { "classic fix", Dialect::Classic, false, 4, "1", { "", "" }, {}, { "A" }, "A" },
        { "classic D-GPS", Dialect::Classic, false, 11, "2", { "", "" }, {}, { "A" }, "D" },
        { "classic marked", Dialect::Classic, true, 4, "8", { "", "" }, {}, { "A" }, "S" },
        { "classic no fix marked", Dialect::Classic, true, 2, "0", { "", "" }, {}, { "V" }, "N" },
        { "4.11 fix", Dialect::Nmea411, false, 4, "1", { "", "", "A", "S" }, { "A" }, { "A", "A" }, "AAAA" },
        { "4.11 D-GPS", Dialect::Nmea411, false, 11, "2", { "", "", "D", "S" }, { "D" }, { "A", "D" }, "DDDD" },
        { "4.11 two systems", Dialect::Nmea411, false, 3, "1", { "", "", "A", "S" }, { "A" }, { "A", "A" }, "AAAN" },
        { "4.11 marked", Dialect::Nmea411, true, 11, "8", { "", "", "S", "S" }, { "S" }, { "A", "S" }, "SSSS" },
        { "4.11 no fix", Dialect::Nmea411, false, 2, "0", { "", "", "N", "V" }, { "N" }, { "V", "N" }, "NNNN" },
        { "4.11 no fix marked", Dialect::Nmea411, true, 0, "0", { "", "", "N", "V" }, { "N" }, { "V", "N" }, "NNNN" },
    };
    for (const auto& c : cases) {
        SimulatedReceiver receiver;
        receiver.form() = formOf(c.dialect, everySentence, c.mark);
        receiver.model().satellitesInUse = c.satellites;
        std::vector<std::vector<std::string>> fields;
        for (const auto& s : cycleAt(receiver, 45319))
            fields.push_back(fieldsOf(s));
        const auto* gga = sentenceOf(fields, "GGA");
        const auto* rmc = sentenceOf(fields, "RMC");
        const auto* vtg = sentenceOf(fields, "VTG");
        const auto* gll = sentenceOf(fields, "GLL");
        const auto* gns = sentenceOf(fields, "GNS");
        ASSERT_TRUE(gga && rmc && vtg && gll && gns) << c.what;
        EXPECT_EQ(gga->at(6), c.quality) << c.what;
        // A marked fix has no differential corrections; D-GPS names its age and station.
        const bool differential = std::string(c.quality) == "2";
        EXPECT_EQ(gga->at(13).empty(), !differential) << c.what;
        // Counting the head as field 0, the tails start at RMC field 10, VTG field 9 and GLL field
        // 6. A classic VTG has nothing there, while a 4.11 VTG holds its mode.
        EXPECT_EQ(std::vector<std::string>(rmc->begin() + 10, rmc->end()), c.rmcTail) << c.what;
        EXPECT_EQ(std::vector<std::string>(vtg->begin() + 9, vtg->end()), c.vtgTail) << c.what;
        EXPECT_EQ(std::vector<std::string>(gll->begin() + 6, gll->end()), c.gllTail) << c.what;
        EXPECT_EQ(gns->at(6), c.gnsModes) << c.what;
        // The 4.11 GNS has one field more than the classic one.
        EXPECT_EQ(gns->size(), c.dialect == Dialect::Nmea411 ? 14u : 13u) << c.what;
        EXPECT_EQ(gns->at(7), gga->at(7)) << c.what << ": the GNS counts the GGA's satellites";
        EXPECT_EQ(gns->at(11), gga->at(13)) << c.what << ": the same age of corrections";
    }
}

TEST(DialectCycle, ZdaAndHdtCarryTheDateAndTheCourse)
{
    SimulatedReceiver receiver;
    // Only ZDA and HDT are chosen, so the cycle holds just these two, both with the GN talker. HDT
    // writes the course with one decimal and T.
    receiver.form() = formOf(Dialect::Nmea411, { SentenceType::Zda, SentenceType::Hdt });
    receiver.model().courseDegrees = 135;
    EXPECT_EQ(cycleAt(receiver, 45319), (std::vector<std::string> { "$GNZDA,123519,10,10,2004,,", "$GNHDT,135.0,T" }));
}

// Every system's picture in one cycle: its GSV messages and its GSA.
struct SystemPicture {
    std::vector<std::vector<std::string>> gsv;
    std::vector<std::string> gsa; // empty: none sent
};

std::string systemOfTalker(const std::string& talker)
{
    // An unknown talker comes back as "?" plus the talker, which brokenSkyRule then reports as an
    // unknown system.
    static const std::map<std::string, std::string> of { { "GP", "GPS" }, { "GL", "GLONASS" }, { "GA", "Galileo" },
        { "GB", "BeiDou" } };
    auto found = of.find(talker);
    return found == of.end() ? "?" + talker : found->second;
}

// The first broken rule of one cycle's sky, or "".
std::string brokenSkyRule(const std::vector<std::string>& cycle, Dialect dialect)
{
    // Inclusive satellite number range for each system; any number outside its system's range is
    // reported.
    static const std::map<std::string, std::pair<int, int>> ranges { { "GPS", { 1, 32 } }, { "GLONASS", { 65, 96 } },
        { "Galileo", { 1, 36 } }, { "BeiDou", { 1, 63 } } };
    // The signal ID that each system's nmea-4.11 GSV must end with.
    static const std::map<std::string, std::string> signal { { "GPS", "1" }, { "GLONASS", "1" }, { "Galileo", "7" },
        { "BeiDou", "1" } };
    // Maps the last field of an nmea-4.11 GSA, its system ID, to a system. An unknown ID becomes
    // "?", which adds a fifth system and fails the count check.
    static const std::map<std::string, std::string> systemId { { "1", "GPS" }, { "2", "GLONASS" }, { "3", "Galileo" },
        { "4", "BeiDou" } };
    const bool modern = dialect == Dialect::Nmea411;

    std::map<std::string, SystemPicture> systems;
    // Stays -1 if no GGA arrives, which is reported after the loop. GGA field 7 is the number of
    // satellites in use.
    int ggaCount = -1;
    for (const auto& s : cycle) {
        const auto f = fieldsOf(s);
        const std::string type = f.at(0).substr(3);
        const std::string talker = f.at(0).substr(1, 2);
        if (type == "GGA")
            ggaCount = std::stoi(f.at(7));
        if (type == "GSV")
            systems[systemOfTalker(talker)].gsv.push_back(f);
        // Talker and shape are checked before the GSA is recorded. A second GSA for a system that
        // already has one fails at once.
        if (type == "GSA") {
            if (modern && talker != "GN")
                return "a GSA of several systems is GN: " + s;
            if (!modern && talker != "GP")
                return "the classic GSA is GP: " + s;
            // A classic cycle has a single GSA, which counts for GPS.
            const std::string system = modern ? (systemId.count(f.back()) ? systemId.at(f.back()) : "?") : "GPS";
            // 19 fields: the head, two fields, twelve satellite slots (3 to 14), three more fields
            // and the system ID. The classic GSA has 18.
            if (modern && f.size() != 19)
                return "the GSA ends with the system ID: " + s;
            if (!systems[system].gsa.empty())
                return "one GSA per system: " + s;
            systems[system].gsa = f;
        }
    }
    if (ggaCount < 0)
        return "no GGA";
    // systems gains an entry for every system named by a GSV or a GSA, so a GSA for a system with
    // no GSV also fails here.
    if (systems.size() != (modern ? 4u : 1u))
        return "a GSV for each system";

    int usedInAll = 0;
    for (const auto& [system, picture] : systems) {
        if (!ranges.count(system))
            return "an unknown system " + system;
        if (picture.gsv.empty())
            return system + " sends no GSV";
        // What the GSV lists: every satellite with its signal.
        std::map<int, bool> tracked;
        const std::size_t messages = picture.gsv.size();
        int announced = -1;
        for (std::size_t m = 0; m < messages; ++m) {
            auto f = picture.gsv[m];
            // A 4.11 GSV is the head, three counts, four fields per satellite and the signal ID,
            // so its size is 1 more than a multiple of 4. The ID is popped so that both dialects
            // are read alike afterwards.
            if (modern) {
                if (f.size() % 4 != 1 || f.back() != signal.at(system))
                    return system + " GSV ends with its signal ID " + signal.at(system);
                f.pop_back();
            } else if (f.size() % 4 != 0) {
                return "the classic GSV has no signal ID";
            }
            // Field 1 is the number of messages and field 2 this message's number, counting from
            // 1.
            if (std::stoul(f.at(1)) != messages || std::stoul(f.at(2)) != m + 1)
                return system + " GSV messages numbered n of m";
            if (announced >= 0 && std::stoi(f.at(3)) != announced)
                return system + " GSV messages give one count in view";
            announced = std::stoi(f.at(3));
            // Each satellite takes four fields: number, two-digit elevation, three-digit azimuth,
            // and a fourth field of 00 to 99 that is empty when the satellite is not tracked.
            for (std::size_t k = 4; k + 3 < f.size(); k += 4) {
                const int number = std::stoi(f[k]);
                const int elevation = std::stoi(f[k + 1]);
                const int azimuth = std::stoi(f[k + 2]);
                if (number < ranges.at(system).first || number > ranges.at(system).second)
                    return system + " number out of range: " + f[k];
                if (tracked.count(number))
                    return system + " numbers distinct: " + f[k];
                if (f[k + 1].size() != 2 || elevation < 0 || elevation > 90 || f[k + 2].size() != 3 || azimuth < 0
                    || azimuth > 359)
                    return system + " elevation and azimuth in range: " + f[k + 1] + " " + f[k + 2];
                if (!f[k + 3].empty() && (f[k + 3].size() != 2 || std::stoi(f[k + 3]) > 99))
                    return system + " signal 00..99: " + f[k + 3];
                tracked[number] = !f[k + 3].empty();
            }
        }
        if (announced != static_cast<int>(tracked.size()))
            return system + " in view = listed";
        // The message count is the number of listed satellites over four, rounded up: 9 satellites
        // need (9 + 3) / 4 = 3 messages. With none listed, a single empty message is still
        // expected.
        if (messages != (tracked.size() + 3) / 4 && !(tracked.empty() && messages == 1))
            return system + " four satellites to a message";

        // What the GSA says is used: listed and tracked.
        int used = 0;
        if (!picture.gsa.empty()) {
            // GSA slots are fields 3 to 14. Each filled slot must name a satellite that this
            // system's GSV lists with a non-empty fourth field.
            for (std::size_t k = 3; k < 15; ++k) {
                if (picture.gsa[k].empty())
                    continue;
                ++used;
                auto found = tracked.find(std::stoi(picture.gsa[k]));
                if (found == tracked.end())
                    return system + " uses a satellite not in view: " + picture.gsa[k];
                if (!found->second)
                    return system + " uses a satellite it does not track: " + picture.gsa[k];
            }
        }
        usedInAll += used;
    }
    // With fewer than 3 in use the GSAs list no satellites; otherwise all GSAs together list
    // exactly the GGA count. With 2 in use the sum must therefore be 0, and with 7 it must be 7.
    if (usedInAll != (ggaCount >= 3 ? ggaCount : 0))
        return "the GSAs list the GGA's count";
    return "";
}

// Virtual time: the clock is set to each moment, nothing waits.
TEST(DialectCycle, EveryDialectsSkyIsValidAndConsistentOverTheDay)
{
    for (const Dialect dialect : { Dialect::Classic, Dialect::Nmea411 }) {
        SimulatedReceiver receiver;
        receiver.form() = formOf(dialect);
        receiver.model().speedKmh = 0;
        int cycles = 0;
        // Steps of 257 s give 337 moments (0 to 86352), each with 13 counts in use, which is the
        // total checked after the loop.
        for (int t = 0; t < 86400; t += 257) {
            for (int used = 0; used <= 12; ++used) {
                receiver.model().satellitesInUse = used;
                const std::string broken = brokenSkyRule(cycleAt(receiver, t), dialect);
                // ASSERT stops at the first broken cycle and names the dialect, time and count.
                ASSERT_EQ(broken, "") << dialectName(dialect) << " at " << t << " s with " << used << " in use";
                ++cycles;
            }
        }
        EXPECT_EQ(cycles, 337 * 13);
    }
}

// The sky model itself: the used satellites of the systems add up to the
// fix, a quarter to each, and the sky moves smoothly.
TEST(DialectCycle, SatellitesInUseAreDealtOverTheSystemsAndMoveSmoothly)
{
    for (int used = 0; used <= 12; ++used) {
        // Used satellites are dealt used / 4 to each system and one more to the first used % 4
        // systems. For example, 7 gives 2, 2, 2 and 1.
        const auto skies = skyOfEverySystem(45319, used);
        ASSERT_EQ(skies.size(), 4u);
        int total = 0;
        for (std::size_t k = 0; k < skies.size(); ++k) {
            int inUse = 0;
            for (const auto& v : skies[k].satellites)
                inUse += v.used ? 1 : 0;
            EXPECT_EQ(inUse, used / 4 + (static_cast<int>(k) < used % 4 ? 1 : 0)) << used << " system " << k;
            total += inUse;
        }
        EXPECT_EQ(total, used);
    }
    // Over a minute, and over midnight, no satellite jumps.
    for (const auto& [from, to] : { std::pair { 45319, 45320 }, std::pair { 86399, 0 } }) {
        const auto before = skyOfEverySystem(from, 12);
        const auto after = skyOfEverySystem(to, 12);
        for (std::size_t k = 0; k < before.size(); ++k)
            for (const auto& a : before[k].satellites)
                for (const auto& b : after[k].satellites)
                    if (a.prn == b.prn) {
                        EXPECT_LE(std::abs(a.elevation - b.elevation), 1) << a.prn << " at " << from;
                        const int turn = std::abs(a.azimuth - b.azimuth);
                        EXPECT_LE(std::min(turn, 360 - turn), 2) << a.prn << " at " << from;
                    }
    }
}

// Satellites of every system rise and set over the day: each system shows
// many more satellites in a day than at once.
TEST(DialectCycle, EverySystemsSatellitesRiseAndSetOverTheDay)
{
    std::map<SatelliteSystem, std::set<int>> seen;
    // 144 samples, one every 600 s, collect each system's distinct satellite numbers over the day.
    for (int t = 0; t < 86400; t += 600)
        for (const auto& sky : skyOfEverySystem(t, 12))
            for (const auto& v : sky.satellites)
                seen[sky.system].insert(v.prn);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [system, numbers] : seen)
        EXPECT_GE(numbers.size(), 12u) << systemTalker(system) << " shows only " << numbers.size();
}

// The longest cycle of each dialect: 12 satellites in use, HDOP 10, 250
// km/h, every sentence, the most systems, marked and not, at many moments.
TEST(DialectCycle, NoSentenceOfTheLongestCycleExceedsEightyTwoCharacters)
{
    for (const Dialect dialect : { Dialect::Classic, Dialect::Nmea411 }) {
        for (const bool mark : { false, true }) {
            SimulatedReceiver receiver;
            receiver.enterLatitude({ 'S', "8959.9999" });
            receiver.enterLongitude({ 'W', "17959.9999" });
            receiver.form() = formOf(dialect, everySentence, mark);
            receiver.model().satellitesInUse = 12;
            receiver.model().hdop = 10;
            receiver.model().speedKmh = 250;
            receiver.model().courseDegrees = 359;
            receiver.model().altitudeMetres = -2000;
            std::size_t longest = 0;
            for (int t = 0; t < 86400; t += 600) {
                platform::FakeClock clock({ 2004, 12, 31, t / 3600, t / 60 % 60, t % 60 });
                platform::ScriptedRandomSource random({ 0.99f });
                for (const auto& sentence : receiver.cycle(clock, random)) {
                    // The returned sentences lack the CR LF that framed adds, so 2 is added before
                    // comparing with 82.
                    const std::size_t onTheLine = sentence.size() + 2; // CR LF
                    EXPECT_LE(onTheLine, 82u) << sentence;
                    longest = std::max(longest, onTheLine);
                }
            }
            // The bound is near: the test measures the long sentences it means.
            EXPECT_GE(longest, dialect == Dialect::Nmea411 ? 72u : 68u) << dialectName(dialect);
        }
    }
}

} // namespace
