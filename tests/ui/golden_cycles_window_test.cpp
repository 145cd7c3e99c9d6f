#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "state/window_state.h"
#include "tests/support/lines.h"
#include "tests/support/sentence_fields.h"
#include "tests/ui/window_over_fakes.h"

// The seven cycles of the committed transcript (tests/nmea/data), this time
// with the user's changes made on the window's controls: the scroll bars and
// position fields drive the receiver, and every sentence is shown in the
// window as the program wires it. The line must carry the same bytes, and
// after each cycle the window must show what its last sentences said.
namespace korvane {
namespace {

const std::filesystem::path goldenPath
    = std::filesystem::path(KORVANE_TEST_DATA).parent_path().parent_path() / "nmea/data/simulated_cycles.golden";

struct Step {
    ClockReading clock;
    std::function<void(WindowState&)> user;
};

std::string readGolden()
{
    std::ifstream in(goldenPath, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing " << goldenPath;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(GoldenCyclesWindow, TheWindowsControlsGiveTheCommittedTranscriptAndShowEachCycle)
{
    korvane::testing::WindowOverFakes w { { 0.137f, 0.5f, 0.872f, 0.031f, 0.999f, 0.64f, 0.25f, 0.418f, 0.77f, 0.003f,
        0.55f } };
    const std::vector<Step> steps = {
        { { 2004, 10, 10, 12, 35, 19 }, [](WindowState&) {} },
        { { 2004, 10, 10, 12, 35, 20 }, [](WindowState&) {} },
        { { 2004, 10, 10, 12, 35, 27 },
            [](WindowState& s) {
                s.hScroll1.set(314); // course 135
                s.vScroll1.set(130); // 120 km/h
                s.vScroll2.set(1); // 11 satellites
                s.hScroll2.set(3); // HDOP 1.5
                s.vScroll3.set(-54); // 540 m
            } },
        { { 2004, 10, 10, 12, 36, 5 },
            [](WindowState& s) {
                s.vScroll2.set(11);
                s.vScroll3.set(3);
            } },
        { { 2004, 10, 10, 12, 36, 15 },
            [](WindowState& s) {
                s.text2.set("S0000.100");
                s.text3.set("W00000.050");
                s.hScroll1.set(224);
                s.vScroll1.set(0);
                s.vScroll2.set(0);
                s.hScroll2.set(0);
            } },
        // The latitude field is being typed: the receiver goes on where it is.
        { { 2004, 10, 10, 12, 36, 16 },
            [](WindowState& s) {
                s.text2.set("N");
                s.vScroll2.set(9);
                s.hScroll2.set(7);
            } },
        { { 2004, 10, 10, 12, 37, 16 },
            [](WindowState& s) {
                s.vScroll2.set(12);
                s.hScroll2.set(20);
                s.vScroll3.set(-200);
            } },
    };
    w.tx.send();
    for (const auto& step : steps) {
        w.clock.set(step.clock);
        step.user(w.state);
        w.port.drain();
        ASSERT_TRUE(w.timer.fire());

        // The window shows the cycle's GGA and VTG: position, time,
        // satellites, altitude, speed and course.
        const auto lines = korvane::testing::splitLines(w.port.written, korvane::testing::LineEnds::CrLf);
        std::string lastGga;
        std::string lastVtg;
        for (const auto& line : lines) {
            if (line.rfind("$GPGGA", 0) == 0)
                lastGga = line;
            if (line.rfind("$GPVTG", 0) == 0)
                lastVtg = line;
        }
        const auto fix = korvane::testing::fieldsOf(lastGga);
        const auto motion = korvane::testing::fieldsOf(lastVtg);
        EXPECT_EQ(w.state.text2.get(), fix[3] + fix[2]) << "the position fields show what was sent";
        EXPECT_EQ(w.state.text3.get(), fix[5] + fix[4]);
        EXPECT_EQ(w.state.label7.get(), fix[1].substr(0, 2) + ":" + fix[1].substr(2, 2) + ":" + fix[1].substr(4, 2));
        EXPECT_EQ(w.state.label3.get(), fix[7] + " - Sat");
        // A number is written as Str writes it: a blank where no minus stands.
        EXPECT_EQ(w.state.label5.get(), (fix[9][0] == '-' ? "" : " ") + fix[9] + " M");
        EXPECT_EQ(w.state.label2.get(), " " + motion[7] + " km/h");
        EXPECT_EQ(w.state.label4.get(), "Richtung: " + motion[1].substr(0, motion[1].size() - 2) + "°");
    }
    w.tx.stop();
    EXPECT_EQ(w.port.written, readGolden());
}

} // namespace
} // namespace korvane
