/*
 * Drives ScenarioSource over a nmea::SimulatedReceiver and checks the NMEA sentences it writes to
 * a RecordingLine. run() reads the scenario text, builds a source from a fixed start instant, a
 * seed and a fast flag, and passes it to runSource, keeping the line and the waits it returns. The
 * tests cover fix modes, the clock, events, stops, seeded faults, pauses, bursts, pacing and a
 * full line. Where a test drives a source by hand, it calls nextTickMs before each tick.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/checksum.h"
#include "recording_line.h"
#include "scenario/scenario_reader.h"
#include "scenario/scenario_source.h"
#include "scenario/scenario_time.h"
#include "scenario_fields.h"

using namespace korvane;
using namespace korvane::scenario;
using namespace korvane::scenario::testing;

namespace {

Scenario scenarioFrom(const std::string& text)
{
    // No file lookup is given, so these scenarios cannot name GPX files. A read error is recorded
    // as a test failure, and std::get then throws std::bad_variant_access, which gtest reports.
    auto read = readScenario(text, "s.toml", {});
    if (auto* e = std::get_if<ScenarioError>(&read))
        ADD_FAILURE() << e->text();
    return std::get<Scenario>(read);
}

// Every run starts here, so the first RMC time field is 120000 and each later cycle adds one
// second.
const std::int64_t march1st = *utcInstant("2026-03-01T12:00:00Z");

struct Outcome {
    RecordingLine line;
    // What runSource returned: one entry per tick, the milliseconds the source asked to wait.
    std::vector<int> waits;
};

// By default the source runs fast with one-second cycles and seed 1, and `ticks` is passed to
// runSource with the interval.
Outcome run(
    const std::string& text, std::uint64_t seed = 1, bool fast = true, int intervalMs = 1000, int ticks = 100000)
{
    nmea::SimulatedReceiver receiver;
    ScenarioSource source(receiver, scenarioFrom(text), { march1st, seed, fast }, {});
    Outcome r;
    r.waits = runSource(source, r.line, intervalMs, ticks);
    return r;
}

bool checksumFits(const std::string& sentence)
{
    const auto star = sentence.rfind('*');
    // The star must be followed by exactly two characters, and rebuilding the checksum over the
    // text before the star must give back the whole sentence. A cut, altered or garbled sentence
    // therefore fails.
    return star != std::string::npos && star + 3 == sentence.size()
        && text::withChecksum(sentence.substr(0, star)) == sentence;
}

// The sentences of a wire, split at its line ends.
std::vector<std::string> linesOf(const std::string& wire)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Any bytes after the last "\r\n" are not returned. A sentence sent without a line end is
    // joined to the one after it.
    for (std::size_t end; (end = wire.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(wire.substr(begin, end - begin));
    return lines;
}

// A fix name from the scenario and what GGA field 6, RMC field 2 and GSA field 2 must then show.
struct FixCase {
    const char* fix;
    const char* quality;
    const char* status;
    const char* mode;
};

class FixEventTest : public ::testing::TestWithParam<FixCase> { };

TEST_P(FixEventTest, GgaRmcAndGsaAgreeOnTheFixTheEventSets)
{
    const FixCase& c = GetParam();
    // An event at 2 s and the end at 4 s give four cycles, at 0 to 3 s. Before the event, the
    // default fix shows as "1", "A" and "3".
    const Outcome r = run(std::string("[start]\nsatellites = 8\n[[event]]\nat = \"00:00:02\"\nfix = \"") + c.fix
        + "\"\n[end]\nat = \"00:00:04\"\n");
    const auto gga = only(r.line.sent, "$GPGGA"), rmc = only(r.line.sent, "$GPRMC"), gsa = only(r.line.sent, "$GPGSA");
    ASSERT_EQ(gga.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const bool set = k >= 2; // from the event's cycle on
        EXPECT_EQ(fieldsOf(gga[k])[6], set ? c.quality : "1") << gga[k];
        EXPECT_EQ(fieldsOf(rmc[k])[2], set ? c.status : "A") << rmc[k];
        EXPECT_EQ(fieldsOf(gsa[k])[2], set ? c.mode : "3") << gsa[k];
        EXPECT_TRUE(checksumFits(gga[k]) && checksumFits(rmc[k]) && checksumFits(gsa[k]));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixes, FixEventTest,
    ::testing::Values(FixCase { "none", "0", "V", "1" }, FixCase { "2d", "1", "A", "2" },
        FixCase { "3d", "1", "A", "3" }, FixCase { "dgps", "2", "A", "3" }),
    [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.fix); });

TEST(ScenarioSourceTest, TimeIsTheStartPlusCyclesAndTheClockSteps)
{
    const Outcome r = run("[[event]]\nat = \"00:00:02\"\nclock_step = 3600\n[end]\nat = \"00:00:04\"\n");
    const auto rmc = only(r.line.sent, "$GPRMC");
    ASSERT_EQ(rmc.size(), 4u);
    // The clock step of 3600 s at 2 s moves the hour on: 120001 is followed by 130002, and the
    // date field stays the same.
    const std::vector<std::string> times { "120000", "120001", "130002", "130003" };
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(fieldsOf(rmc[k])[1], times[k]);
        EXPECT_EQ(fieldsOf(rmc[k])[9], "010326");
    }
}

TEST(ScenarioSourceTest, EventsSetTheReceiverAndAStopEndsBeforeItsCycle)
{
    const Outcome r
        = run("[start]\nspeed = 0\nsatellites = 8\nhdop = 1\naltitude = 5\n"
              "[[event]]\nat = \"00:00:01\"\nsatellites = 5\nhdop = 4.0\naltitude = 30\ncourse = 90\nspeed = 36\n"
              "[[event]]\nat = \"00:00:02\"\njump = { north_m = 1852, east_m = 0 }\n"
              "[[event]]\nat = \"00:00:03\"\nstop = true\n");
    const auto gga = only(r.line.sent, "$GPGGA"), vtg = only(r.line.sent, "$GPVTG");
    // The stop at 3 s comes before that cycle's sentences, so only the cycles at 0, 1 and 2 s send
    // a GGA.
    ASSERT_EQ(gga.size(), 3u);
    EXPECT_EQ(fieldsOf(gga[0])[7], "08");
    EXPECT_EQ(fieldsOf(gga[1])[7], "05");
    EXPECT_EQ(fieldsOf(gga[1])[8], "4");
    EXPECT_EQ(fieldsOf(gga[1])[9], "30");
    // 36 km/h is 36 / 1.852, about 19.4 knots. The course is written with one decimal and the km/h
    // speed as set.
    EXPECT_EQ(vtg[1], text::withChecksum("$GPVTG,90.0,T,,M,19.4,N,36,K"));
    // One nautical mile north is one minute of latitude, near enough; the
    // 10 m east of the cycle before are there too.
    const auto before = positionOf(fieldsOf(gga[1]), 2), after = positionOf(fieldsOf(gga[2]), 2);
    EXPECT_NEAR((after.latitude - before.latitude) * 60, 1.0, 0.01);
    EXPECT_GT(after.longitude, before.longitude);
}

TEST(ScenarioSourceTest, TheSameSeedAndStartGiveTheSameBytes)
{
    const std::string text = "[start]\nspeed = 20\nsatellites = 11\n[[fault]]\nfrom = \"00:00:05\"\nto = \"00:00:40\"\n"
                             "checksum = 0.2\ntruncate = 0.1\ntruncate_no_crlf = 0.1\ndrop = 0.1\nduplicate = 0.1\n"
                             "garble = 0.1\nburst = 0.1\npause = 0.05\npause_ms = 3000\njitter_ms = 200\n"
                             "[end]\nat = \"00:01:00\"\n";
    const Outcome a = run(text, 7), b = run(text, 7), other = run(text, 8);
    EXPECT_EQ(a.line.wire, b.line.wire);
    EXPECT_NE(a.line.wire, other.line.wire);
    // Outside the window, both seeds give the same sentences: the first five
    // cycles, and the cycles from 40 s on.
    const auto linesA = linesOf(a.line.wire), linesOther = linesOf(other.line.wire);
    // Eleven satellites at four per GSV need three GSV sentences.
    const std::size_t perCycle = 3 + 3 + 1; // VTG GGA RMC, three GSV for 11 satellites, GSA
    for (std::size_t i = 0; i < 5 * perCycle; ++i)
        EXPECT_EQ(linesA[i], linesOther[i]);
    // The last 20 cycles cover 40 s to 59 s. They are compared from the end because faults inside
    // the window can change how many lines come before them.
    for (std::size_t i = 1; i <= 20 * perCycle; ++i)
        EXPECT_EQ(linesA[linesA.size() - i], linesOther[linesOther.size() - i]);
}

TEST(ScenarioSourceTest, EveryFaultChangesWhatGoesOutAsItSays)
{
    // Each fault certain within its own second.
    const std::string text = "[start]\nsatellites = 4\n"
                             "[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\nchecksum = 1\n"
                             "[[fault]]\nfrom = \"00:00:02\"\nto = \"00:00:03\"\ntruncate = 1\n"
                             "[[fault]]\nfrom = \"00:00:03\"\nto = \"00:00:04\"\ntruncate_no_crlf = 1\n"
                             "[[fault]]\nfrom = \"00:00:04\"\nto = \"00:00:05\"\ndrop = 1\n"
                             "[[fault]]\nfrom = \"00:00:05\"\nto = \"00:00:06\"\nduplicate = 1\n"
                             "[[fault]]\nfrom = \"00:00:06\"\nto = \"00:00:07\"\ngarble = 1\n"
                             "[end]\nat = \"00:00:08\"\n";
    const Outcome faulted = run(text);
    const Outcome clean = run("[start]\nsatellites = 4\n[end]\nat = \"00:00:08\"\n");
    const auto& f = faulted.line.sent;
    const auto& c = clean.line.sent;
    // With 4 satellites a single GSV holds them all, giving 5 sentences a cycle.
    const std::size_t n = 5; // sentences a cycle with 4 satellites
    ASSERT_EQ(c.size(), 8 * n);
    // A cycle lost to drop and one gained from duplicate leave the count at 8 cycles' worth.
    ASSERT_EQ(f.size(), 8 * n - n + n); // one cycle dropped, one doubled
    for (std::size_t i = 0; i < n; ++i) {
        // Cycle 0 is outside every fault window and matches the clean run exactly.
        EXPECT_EQ(f[i], c[i]);
        // A wrong checksum: the same text, another checksum.
        EXPECT_EQ(f[n + i].substr(0, f[n + i].size() - 2), c[n + i].substr(0, c[n + i].size() - 2));
        EXPECT_FALSE(checksumFits(f[n + i])) << f[n + i];
        // Cut short, with and without the line end, never keeping the "*".
        for (std::size_t cycle : { 2u, 3u }) {
            const std::string& cut = f[cycle * n + i];
            EXPECT_LT(cut.size(), c[cycle * n + i].rfind('*'));
            EXPECT_EQ(c[cycle * n + i].rfind(cut, 0), 0u) << cut;
        }
        // Cycle 4 dropped whole; cycle 5 twice each.
        EXPECT_EQ(f[4 * n + 2 * i], c[5 * n + i]);
        EXPECT_EQ(f[4 * n + 2 * i + 1], c[5 * n + i]);
    }
    // One byte garbled: the same length, one place differs, the checksum no
    // longer fits.
    for (std::size_t i = 0; i < n; ++i) {
        // The dropped cycle and the doubled cycle cancel out, so index 6n lines up with the clean
        // run again.
        const std::string& garbled = f[6 * n + i]; // after the dropped and the doubled cycles
        const std::string& original = c[6 * n + i];
        ASSERT_EQ(garbled.size(), original.size());
        int differing = 0;
        for (std::size_t k = 0; k < garbled.size(); ++k)
            differing += garbled[k] != original[k];
        EXPECT_EQ(differing, 1) << garbled;
        EXPECT_FALSE(checksumFits(garbled));
    }
    // On the wire, the unterminated cuts run on into the next sentence.
    const std::string cutPiece = f[3 * n];
    EXPECT_NE(faulted.line.wire.find(cutPiece + f[3 * n + 1]), std::string::npos);
    EXPECT_EQ(faulted.line.wire.find(cutPiece + "\r\n"), std::string::npos);
}

TEST(ScenarioSourceTest, APauseIsSilentAndABurstHoldsCyclesAndSendsThemAtOnce)
{
    const Outcome paused = run("[[fault]]\nfrom = \"00:00:02\"\nto = \"00:00:03\"\npause = 1\npause_ms = 3000\n"
                               "[end]\nat = \"00:00:08\"\n");
    // A certain pause at 2 s lasting 3000 ms silences the cycles at 2, 3 and 4 s. The clock keeps
    // running, so output resumes at 120005.
    const auto rmc = only(paused.line.sent, "$GPRMC");
    std::vector<std::string> times;
    for (const auto& s : rmc)
        times.push_back(fieldsOf(s)[1]);
    EXPECT_EQ(times, (std::vector<std::string> { "120000", "120001", "120005", "120006", "120007" }));

    nmea::SimulatedReceiver receiver;
    ScenarioSource source(receiver,
        scenarioFrom("[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\nburst = 1\nburst_cycles = 3\n"),
        { march1st, 1, true }, {});
    RecordingLine line;
    std::vector<std::size_t> rmcPerTick;
    source.nextTickMs(1000);
    for (int k = 0; k < 6; ++k) {
        const std::size_t before = only(line.sent, "$GPRMC").size();
        source.tick(line);
        source.nextTickMs(1000);
        rmcPerTick.push_back(only(line.sent, "$GPRMC").size() - before);
    }
    // The burst starting at 1 s sends nothing at ticks 1 and 2, then three cycles at once at tick
    // 3, then one per tick again.
    EXPECT_EQ(rmcPerTick, (std::vector<std::size_t> { 1, 0, 0, 3, 1, 1 }));
}

TEST(ScenarioSourceTest, FastRunsDoNotWaitAndWaitForTheLineInsteadOfLosingACycle)
{
    // With 1000 ms cycles, a jitter of 300 ms keeps every paced wait between 700 and 1300 ms.
    const std::string text = "[[fault]]\nfrom = \"00:00:00\"\nto = \"00:00:10\"\njitter_ms = 300\n"
                             "[end]\nat = \"00:00:10\"\n";
    const Outcome fast = run(text, 1, true);
    for (int wait : fast.waits)
        EXPECT_EQ(wait, 0);
    const Outcome paced = run(text, 1, false);
    std::set<int> waits(paced.waits.begin(), paced.waits.end());
    EXPECT_GT(waits.size(), 2u); // the jitter moves them
    for (int wait : paced.waits)
        EXPECT_TRUE(wait >= 700 && wait <= 1300) << wait;
    // The same bytes either way: only the waits differ.
    EXPECT_EQ(fast.line.wire, paced.line.wire);

    nmea::SimulatedReceiver receiver;
    ScenarioSource fastSource(receiver, scenarioFrom(""), { march1st, 1, true }, {});
    RecordingLine full;
    // With no room on the line, a fast source reports NotReady and keeps its cycle. The next tick
    // with room sends that same cycle, at 120000.
    full.room = false;
    fastSource.nextTickMs(1000);
    EXPECT_EQ(fastSource.tick(full), SourceStep::NotReady);
    full.room = true;
    EXPECT_EQ(fastSource.tick(full), SourceStep::Sent);
    EXPECT_EQ(fieldsOf(only(full.sent, "$GPRMC").at(0))[1], "120000"); // the cycle waited, not lost

    nmea::SimulatedReceiver pacedReceiver;
    ScenarioSource pacedSource(pacedReceiver, scenarioFrom(""), { march1st, 1, false }, {});
    RecordingLine busy;
    // A paced source cannot wait for the line. It reports HeldBack and still hands the cycle's 5
    // sentences to passedOn. The next tick sends the following cycle, 120001, so the held cycle is
    // never written to the line.
    busy.room = false;
    pacedSource.nextTickMs(1000);
    EXPECT_EQ(pacedSource.tick(busy), SourceStep::HeldBack);
    EXPECT_EQ(busy.passedOn.size(), 5u); // the other outputs still get it
    busy.room = true;
    pacedSource.nextTickMs(1000);
    pacedSource.tick(busy);
    EXPECT_EQ(fieldsOf(only(busy.sent, "$GPRMC").at(0))[1], "120001"); // its time passed
}

TEST(ScenarioSourceTest, ReportsWhatWasSent)
{
    nmea::SimulatedReceiver receiver;
    std::vector<nmea::SentenceKind> kinds;
    // The callback runs once for each sentence that goes to the line, so its count matches
    // line.sent. The cycle dropped in the first second produces none, leaving only the 5 from the
    // cycle at 1 s.
    ScenarioSource source(receiver,
        scenarioFrom("[[fault]]\nfrom = \"00:00:00\"\nto = \"00:00:01\"\ndrop = 1\n[end]\nat = \"00:00:02\"\n"),
        { march1st, 1, true }, [&](const nmea::Reading& r) { kinds.push_back(r.kind); });
    RecordingLine line;
    runSource(source, line, 1000);
    EXPECT_EQ(kinds.size(), line.sent.size());
    EXPECT_EQ(kinds.size(), 5u); // the dropped cycle is not reported
}

} // namespace
