#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "state/window_state.h"
#include "tests/support/lines.h"
#include "transmission/transmission.h"

// Several simulated cycles, sent by the transmission over a fake port (so with
// checksum and CR LF), against a committed transcript. A change in the output
// format fails here. To accept an intended change, see tests/nmea/data/README.md.
// The window's controls give the same transcript: tests/ui/golden_cycles_window_test.cpp.
using namespace korvane;

namespace {

std::string goldenPath(const std::string& name)
{
    return std::string(KORVANE_TEST_DATA) + "/" + name;
}

// Before each cycle: the clock it runs at and what the user changed.
struct Step {
    ClockReading clock;
    std::function<void(nmea::SimulatedReceiver&)> user;
};

std::string transcriptOfCycles(const nmea::OutputForm& form = {})
{
    WindowState state;
    platform::FakeSerialPort port;
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random(
        { 0.137f, 0.5f, 0.872f, 0.031f, 0.999f, 0.64f, 0.25f, 0.418f, 0.77f, 0.003f, 0.55f });
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    nmea::SimulatedReceiver receiver;
    receiver.form() = form;
    Transmission tx { state,
        { port, timer, clock, random, files, messages, dialog,
            [](int n) { return "/dev/ttyS" + std::to_string(n - 1); }, {}, &receiver } };

    const std::vector<Step> steps = {
        // 1: the initial model; the first GGA is not moved.
        { { 2004, 10, 10, 12, 35, 19 }, [](nmea::SimulatedReceiver&) {} },
        // 2: one second later, north at 30 km/h.
        { { 2004, 10, 10, 12, 35, 20 }, [](nmea::SimulatedReceiver&) {} },
        // 3: course 135 at 120 km/h, 11 satellites (D-GPS), HDOP 1.5, 540 m.
        { { 2004, 10, 10, 12, 35, 27 },
            [](nmea::SimulatedReceiver& r) {
                r.model().courseDegrees = 135;
                r.model().speedKmh = 120;
                r.model().satellitesInUse = 11;
                r.model().hdop = 1.5;
                r.model().altitudeMetres = 540;
            } },
        // 4: no fix (1 satellite), 30 m below sea level; 38 s over the minute.
        { { 2004, 10, 10, 12, 36, 5 },
            [](nmea::SimulatedReceiver& r) {
                r.model().satellitesInUse = 1;
                r.model().altitudeMetres = -30;
            } },
        // 5: a position entered south-west of 0/0, north-east at 250 km/h
        //    over 10 s crosses the equator and the prime meridian; 12
        //    satellites (D-GPS), HDOP 0.
        { { 2004, 10, 10, 12, 36, 15 },
            [](nmea::SimulatedReceiver& r) {
                r.enterLatitude({ 'S', "0000.100" });
                r.enterLongitude({ 'W', "00000.050" });
                r.model().courseDegrees = 45;
                r.model().speedKmh = 250;
                r.model().satellitesInUse = 12;
                r.model().hdop = 0;
            } },
        // 6: the position goes on (the window's latitude field is being
        //    typed and cannot be read); 3 satellites (mode 2), HDOP 3.5.
        { { 2004, 10, 10, 12, 36, 16 },
            [](nmea::SimulatedReceiver& r) {
                r.model().satellitesInUse = 3;
                r.model().hdop = 3.5;
            } },
        // 7: no satellites, HDOP 10, 2000 m; a whole minute later, 60 s of
        //    travel.
        { { 2004, 10, 10, 12, 37, 16 },
            [](nmea::SimulatedReceiver& r) {
                r.model().satellitesInUse = 0;
                r.model().hdop = 10;
                r.model().altitudeMetres = 2000;
            } },
    };
    tx.send();
    for (const auto& step : steps) {
        clock.set(step.clock);
        step.user(receiver);
        port.drain(); // the line has taken the previous cycle
        if (!timer.fire())
            ADD_FAILURE() << "the transmission did not wait for the next cycle";
    }
    tx.stop();
    return port.written;
}

// The transcript against the committed file, or, with
// KORVANE_UPDATE_GOLDEN=1, the file rewritten from it.
void expectGolden(const std::string& actual, const std::string& path)
{
    const char* update = std::getenv("KORVANE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        ASSERT_TRUE(out.good()) << "could not write " << path;
        GTEST_SKIP() << "rewrote " << path << "; review it (git diff) before committing";
    }

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << " (KORVANE_UPDATE_GOLDEN=1 writes it)";
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string expected = buffer.str();
    if (actual == expected)
        return;

    const auto want = korvane::testing::splitLines(expected, korvane::testing::LineEnds::CrLf);
    const auto got = korvane::testing::splitLines(actual, korvane::testing::LineEnds::CrLf);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(no line)";
        const std::string g = i < got.size() ? got[i] : "(no line)";
        if (w != g) {
            FAIL() << "line " << i + 1 << " of " << path << " differs\n  expected: " << w << "\n  actual:   " << g
                   << "\nIf the change is intended, see tests/nmea/data/README.md.";
        }
    }
    FAIL() << "the transcript differs from " << path << " only in its line ends";
}

TEST(GoldenCycles, SevenCyclesReproduceTheCommittedTranscript)
{
    expectGolden(transcriptOfCycles(), goldenPath("simulated_cycles.golden"));
}

// The same seven cycles from a multi-constellation receiver speaking NMEA 4.11.
TEST(GoldenCycles, SevenNmea411CyclesReproduceTheCommittedTranscript)
{
    nmea::OutputForm form;
    form.dialect = nmea::Dialect::Nmea411;
    expectGolden(transcriptOfCycles(form), goldenPath("simulated_cycles_nmea411.golden"));
}

} // namespace
