#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
// checksum, CR LF and evaluation), against a committed transcript. A change in the output
// format fails here. To accept an intended change, see tests/nmea/data/README.md.
using namespace korvane;

namespace {

const std::string goldenPath = std::string(KORVANE_TEST_DATA) + "/simulated_cycles.golden";

// Before each cycle: the clock it runs at and what the user changed.
struct Step {
    ClockReading clock;
    std::function<void(WindowState&)> user;
};

std::string transcriptOfCycles()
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
    Transmission tx { state, { port, timer, clock, random, files, messages, dialog, [](int n) {
                                  return "/dev/ttyS" + std::to_string(n - 1);
                              } } };

    const std::vector<Step> steps = {
        // 1: the initial window state; the first GGA is not moved.
        { { 2004, 10, 10, 12, 35, 19 }, [](WindowState&) {} },
        // 2: one second later, north at 30 km/h.
        { { 2004, 10, 10, 12, 35, 20 }, [](WindowState&) {} },
        // 3: course 135 at 120 km/h, 11 satellites (D-GPS), HDOP 1.5, 540 m.
        { { 2004, 10, 10, 12, 35, 27 },
            [](WindowState& s) {
                s.hScroll1.set(314);
                s.vScroll1.set(130);
                s.vScroll2.set(1);
                s.hScroll2.set(3);
                s.vScroll3.set(-54);
            } },
        // 4: no fix (1 satellite), 30 m below sea level; 38 s over the minute.
        { { 2004, 10, 10, 12, 36, 5 },
            [](WindowState& s) {
                s.vScroll2.set(11);
                s.vScroll3.set(3);
            } },
        // 5: a position typed south-west of 0/0, north-east at 250 km/h over
        //    10 s crosses the equator and the prime meridian; 12 satellites
        //    (D-GPS), HDOP 0.
        { { 2004, 10, 10, 12, 36, 15 },
            [](WindowState& s) {
                s.text2.set("S0000.100");
                s.text3.set("W00000.050");
                s.hScroll1.set(224);
                s.vScroll1.set(0);
                s.vScroll2.set(0);
                s.hScroll2.set(0);
            } },
        // 6: the latitude field is being typed ("N"): the last GGA's latitude
        //    goes on; 3 satellites (mode 2), HDOP 3.5.
        { { 2004, 10, 10, 12, 36, 16 },
            [](WindowState& s) {
                s.text2.set("N");
                s.vScroll2.set(9);
                s.hScroll2.set(7);
            } },
        // 7: no satellites, HDOP 10, 2000 m; a whole minute later (0 s).
        { { 2004, 10, 10, 12, 37, 16 },
            [](WindowState& s) {
                s.vScroll2.set(12);
                s.hScroll2.set(20);
                s.vScroll3.set(-200);
            } },
    };
    tx.send();
    for (const auto& step : steps) {
        clock.set(step.clock);
        step.user(state);
        port.drain(); // the line has taken the previous cycle
        if (!timer.fire())
            ADD_FAILURE() << "the transmission did not wait for the next cycle";
    }
    tx.stop();
    return port.written;
}

TEST(GoldenCycles, SevenCyclesReproduceTheCommittedTranscript)
{
    const std::string actual = transcriptOfCycles();

    const char* update = std::getenv("KORVANE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
        out << actual;
        ASSERT_TRUE(out.good()) << "could not write " << goldenPath;
        GTEST_SKIP() << "rewrote " << goldenPath << "; review it (git diff) before committing";
    }

    std::ifstream in(goldenPath, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << goldenPath << " (KORVANE_UPDATE_GOLDEN=1 writes it)";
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
            FAIL() << "line " << i + 1 << " of " << goldenPath << " differs\n  expected: " << w << "\n  actual:   " << g
                   << "\nIf the change is intended, see tests/nmea/data/README.md.";
        }
    }
    FAIL() << "the transcript differs from " << goldenPath << " only in its line ends";
}

} // namespace
