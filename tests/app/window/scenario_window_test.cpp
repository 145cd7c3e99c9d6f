#include "app/run_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scenario_setup.h"
#include "platform/fake/fake_message_box.h"
#include "scenario/scenario_reader.h"
#include "state/control_scales.h"
#include "tests/app/runtime_rig.h"
#include "tests/support/lines.h"
#include "tests/support/sentence_fields.h"

namespace korvane {
namespace {

using testing::fieldsOf;
using testing::RuntimeRig;

// Starts on the route's first point with every value the bars show, on
// their steps; the first event changes what three bars show, the fix is
// lost from 5 s to 7 s, then comes back with an HDOP between the bar's
// steps, and at 12 s the speed changes once more. The route (about 1.8 km
// to the north) outlasts the test.
constexpr const char* kScenario = R"([start]
speed = 60
satellites = 8
hdop = 1.5
altitude = 120

[route]
points = [["N5352.082", "E01043.120"], ["N5353.082", "E01043.120"]]

[[event]]
at = "00:00:03"
speed = 35
satellites = 5
hdop = 2.5

[[event]]
at = "00:00:05"
fix = "none"

[[event]]
at = "00:00:07"
fix = "3d"
hdop = 1.3

[[event]]
at = "00:00:12"
speed = 45
)";

scenario::Scenario readScenario(const char* text)
{
    auto read = scenario::readScenario(
        text, "window.toml", [](const std::string&, std::string& reason) -> std::optional<std::string> {
            reason = "no files here";
            return std::nullopt;
        });
    if (auto* error = std::get_if<scenario::ScenarioError>(&read)) {
        ADD_FAILURE() << error->text();
        return {};
    }
    return std::get<scenario::Scenario>(std::move(read));
}

// --start-time 2026-03-01T12:00:00Z, at one cycle a second.
app::Options scenarioOptions(bool headless)
{
    app::Options options;
    options.headless = headless;
    options.device = "/dev/ttyUSB0";
    options.scenario = "window.toml";
    options.startTime = 1772366400;
    return options;
}

// The lines of one cycle: the GGA, VTG and RMC among them, by field.
struct Cycle {
    std::vector<std::string> lines;
    std::vector<std::string> sentence(const std::string& address) const
    {
        for (const auto& line : lines)
            if (line.rfind(address + ",", 0) == 0)
                return fieldsOf(line.substr(0, line.find('*')));
        return {};
    }
    std::string gga(std::size_t field) const { return at(sentence("$GPGGA"), field); }
    std::string vtg(std::size_t field) const { return at(sentence("$GPVTG"), field); }
    std::string rmc(std::size_t field) const { return at(sentence("$GPRMC"), field); }

private:
    static std::string at(const std::vector<std::string>& fields, std::size_t i)
    {
        return i < fields.size() ? fields[i] : "<missing>";
    }
};

// The program's window over a run of the scenario, on fakes: the line, the
// pacing timer the test fires (one cycle of the scenario's time each), the
// clock, the settings file and the event loop.
struct WindowRig {
    testing::Log log;
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.5f } };
    platform::FakeTextFiles files;
    platform::FakeSettingsStore store;
    platform::FakeMessageSink sink;
    platform::FakeEventLoop loop;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    testing::LoggedPort* port = nullptr; // owned by the run
    testing::FakeOutputs outputs { log };
    platform::FakeQuitRequests quit;
    platform::FakeShutdownWatchdog watchdog;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::RunWindow> window;
    std::size_t seen = 0; // how much of the line's bytes the cycles have taken

    explicit WindowRig(const char* scenarioText = kScenario)
    {
        const app::Options options = scenarioOptions(false);
        app::SerialLine line;
        auto owned = std::make_unique<testing::LoggedPort>(log, loop);
        port = owned.get();
        line.port = std::move(owned);
        line.overrideDevice = options.device;
        runtime = std::make_unique<app::Runtime>(options,
            app::RuntimeParts { timer, clock, random, files, store, messages, dialog, std::move(line), outputs, nullptr,
                quit, &watchdog, loop, sink, [] { return std::make_unique<platform::FakeTimer>(); }, false,
                app::scenarioSourceMaker(readScenario(scenarioText), options) });
        window = std::make_unique<app::RunWindow>(*runtime, true);
        form().show();
        runtime->state().text5.set("1000");
    }
    ~WindowRig()
    {
        window.reset();
        runtime.reset();
    }

    Form1& form() { return window->form(); }
    template <typename Widget> Widget* find(const char* name)
    {
        auto* widget = form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::string text(const char* name) { return find<QLabel>(name)->text().toStdString(); }
    std::string field(const char* name) { return find<QLineEdit>(name)->text().toStdString(); }
    int bar(const char* name) { return find<QScrollBar>(name)->value(); }
    void press(const char* button)
    {
        ASSERT_TRUE(find<QPushButton>(button)->isVisible()) << button;
        find<QPushButton>(button)->click();
        loop.runPending();
    }

    // The line takes what waits, the timer ticks, and what the tick wrote is
    // the cycle.
    Cycle cycle()
    {
        port->drain();
        EXPECT_TRUE(timer.fire()) << "the transmission waits for no tick";
        loop.runPending();
        Cycle c { testing::splitLines(port->written.substr(seen), testing::LineEnds::CrLf) };
        seen = port->written.size();
        return c;
    }
};

// The next `count` cycles.
std::vector<Cycle> cyclesOf(WindowRig& w, int count)
{
    std::vector<Cycle> cycles;
    for (int i = 0; i < count; ++i)
        cycles.push_back(w.cycle());
    return cycles;
}

// The same scenario headless, over the same fakes: the stream the window's
// is compared with.
std::vector<Cycle> headlessCycles(int count, const char* scenarioText = kScenario)
{
    const app::Options options = scenarioOptions(true);
    RuntimeRig rig(options, nullptr, app::scenarioSourceMaker(readScenario(scenarioText), options));
    rig.runtime->state().text5.set("1000");
    rig.runtime->transmission().send();
    std::vector<Cycle> cycles;
    std::size_t seen = 0;
    for (int i = 0; i < count; ++i) {
        rig.port->drain();
        rig.timer.fire();
        rig.loop.runPending();
        cycles.push_back({ testing::splitLines(rig.port->written.substr(seen), testing::LineEnds::CrLf) });
        seen = rig.port->written.size();
    }
    return cycles;
}

// What the bars show for the scenario's values.
int speedBar(int kmh)
{
    return scales::barFromSpeedKmh(kmh);
}
int satellitesBar(int satellites)
{
    return static_cast<int>(scales::barFromSatellites(satellites));
}
int hdopBar(double hdop)
{
    return static_cast<int>(scales::barFromHdop(hdop));
}

TEST(ScenarioWindowTest, TheControlsAndReadingsFollowTheScenarioSentOnTheLine)
{
    WindowRig w;
    const std::vector<Cycle> headless = headlessCycles(7);
    w.press("Command2");

    std::vector<Cycle> cycles;
    for (int second = 0; second < 7; ++second) {
        cycles.push_back(w.cycle());
        const Cycle& c = cycles.back();
        SCOPED_TRACE("the cycle at " + std::to_string(second) + " s");
        ASSERT_FALSE(c.sentence("$GPGGA").empty()) << ::testing::PrintToString(c.lines);
        // The scenario's time from the start, and its values before and
        // after the event at 3 s.
        EXPECT_EQ(c.gga(1), "12000" + std::to_string(second));
        const bool changed = second >= 3;
        EXPECT_EQ(c.gga(7), changed ? "05" : "08");
        EXPECT_EQ(c.gga(8), changed ? "2.5" : "1.5");
        EXPECT_EQ(c.vtg(7), changed ? "35" : "60");
        // The fix lost from 5 s on.
        const bool lost = second >= 5;
        EXPECT_EQ(c.gga(6), lost ? "0" : "1");
        EXPECT_EQ(c.rmc(2), lost ? "V" : "A");

        // The readings show what the cycle said.
        EXPECT_EQ(w.text("Label7"), "12:00:0" + std::to_string(second));
        EXPECT_EQ(w.text("Label2"), changed ? " 35 km/h" : " 60 km/h");
        EXPECT_EQ(w.text("Label3"), changed ? "05 - Sat" : "08 - Sat");
        EXPECT_EQ(w.text("Label5"), " 120 M");
        EXPECT_EQ(w.field("Text2"), c.gga(3) + c.gga(2));
        EXPECT_EQ(w.field("Text3"), c.gga(5) + c.gga(4));
        // And so do the simulation's bars.
        EXPECT_EQ(w.bar("VScroll1"), speedBar(changed ? 35 : 60));
        EXPECT_EQ(w.bar("VScroll2"), satellitesBar(changed ? 5 : 8));
        EXPECT_EQ(w.bar("HScroll2"), hdopBar(changed ? 2.5 : 1.5));
        EXPECT_EQ(w.bar("VScroll3"), -12);
        EXPECT_EQ(w.bar("HScroll1"), static_cast<int>(scales::barFromCourse(360)));
        // The caption follows at the window's next refresh.
        const char* caption = lost ? "Korvane - GPS is not Ready" : "Korvane - GPS is Active";
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.form().windowTitle() == QString::fromLatin1(caption); }))
            << w.form().windowTitle().toStdString();
    }
    // The route moved the receiver on: the fields show where it went.
    EXPECT_NE(cycles.front().gga(2), cycles.back().gga(2));
    // Until the user moves a control, the window sends what a headless run
    // sends, byte for byte.
    for (std::size_t i = 0; i < cycles.size(); ++i)
        EXPECT_EQ(cycles[i].lines, headless[i].lines) << "the cycle at " << i << " s";
}

// A bar shows a value between its steps at the nearest step, and the
// receiver keeps the scenario's value; a value the user sets holds until the
// scenario sets that value again.
TEST(ScenarioWindowTest, AUsersMoveHoldsUntilTheScenarioSetsTheValueAgainAndABarKeepsItsSteps)
{
    WindowRig w;
    const std::vector<Cycle> headless = headlessCycles(13);
    w.press("Command2");
    cyclesOf(w, 7);

    // HDOP 1.3 from 7 s: the bar cannot show it and shows 1, but the
    // receiver goes on sending 1.3, as headless.
    const Cycle atSeven = w.cycle();
    EXPECT_EQ(atSeven.gga(8), "1.3");
    EXPECT_EQ(w.bar("HScroll2"), hdopBar(1.0));
    EXPECT_EQ(w.text("Label6"), "guter Empfang");
    const Cycle atEight = w.cycle();
    EXPECT_EQ(atEight.gga(8), "1.3");
    EXPECT_EQ(atSeven.lines, headless[7].lines);
    EXPECT_EQ(atEight.lines, headless[8].lines);
    // The fix is back.
    EXPECT_EQ(atEight.gga(6), "1");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.form().windowTitle() == QString::fromLatin1("Korvane - GPS is Active"); }));

    // The user moves the speed and the satellites as a drag does.
    w.find<QScrollBar>("VScroll1")->setValue(speedBar(100));
    w.find<QScrollBar>("VScroll2")->setValue(satellitesBar(11));
    for (const Cycle& c : cyclesOf(w, 3)) {
        SCOPED_TRACE("the cycle at " + c.gga(1));
        EXPECT_EQ(c.vtg(7), "100");
        EXPECT_EQ(c.gga(7), "11");
        EXPECT_EQ(w.bar("VScroll1"), speedBar(100)) << "the scenario does not pull the bar back";
        EXPECT_EQ(w.bar("VScroll2"), satellitesBar(11));
        EXPECT_EQ(w.text("Label2"), " 100 km/h");
    }
    // At 12 s the scenario sets the speed again, and the bar follows; the
    // satellites it does not set stay the user's.
    const Cycle atTwelve = w.cycle();
    EXPECT_EQ(atTwelve.gga(1), "120012");
    EXPECT_EQ(atTwelve.vtg(7), "45");
    EXPECT_EQ(atTwelve.gga(7), "11");
    EXPECT_EQ(w.bar("VScroll1"), speedBar(45));
    EXPECT_EQ(w.bar("VScroll2"), satellitesBar(11));
    EXPECT_EQ(w.text("Label2"), " 45 km/h");
}

// Every Send runs the scenario from its start, whatever the run before it
// and the user did: the stream is the headless one from its first cycle on.
TEST(ScenarioWindowTest, SendAfterStopRunsTheScenarioFromItsStart)
{
    WindowRig w;
    const std::vector<Cycle> headless = headlessCycles(4);
    w.press("Command2");
    cyclesOf(w, 9);
    w.find<QScrollBar>("VScroll2")->setValue(satellitesBar(11));
    w.find<QScrollBar>("VScroll3")->setValue(-40);
    cyclesOf(w, 1);

    w.press("Command4");
    // One more cycle goes out, then the line closes and Send is back.
    for (int i = 0; i < 10 && !w.find<QPushButton>("Command2")->isVisible(); ++i) {
        w.port->drain();
        w.timer.fire();
        w.loop.runPending();
    }
    ASSERT_TRUE(w.find<QPushButton>("Command2")->isVisible());
    EXPECT_FALSE(w.timer.isActive());
    w.seen = w.port->written.size();

    w.press("Command2");
    const std::vector<Cycle> again = cyclesOf(w, 4);
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i].lines, headless[i].lines) << "the cycle at " << i << " s";
    EXPECT_EQ(again.front().gga(1), "120000");
    EXPECT_EQ(again.front().gga(2) + again.front().gga(3), "5352.0820N");
    // The window shows the run from the start too: the event at 3 s again.
    EXPECT_EQ(w.text("Label7"), "12:00:03");
    EXPECT_EQ(w.bar("VScroll1"), speedBar(35));
    EXPECT_EQ(w.bar("VScroll2"), satellitesBar(5));
    EXPECT_EQ(w.bar("VScroll3"), -12);
}

// The window shows what was sent, garbled and cut sentences too, their
// positions in the position fields; what they seem to say moves no scroll
// bar and, through the fields, not the receiver.
TEST(ScenarioWindowTest, SentencesSpoiltOnTheWireLeaveTheReceiverAsTheScenarioSetIt)
{
    // No route: a position taken from a spoilt sentence would stay.
    constexpr const char* spoilt = R"([start]
speed = 50
course = 90
satellites = 7
hdop = 1.5
altitude = 30

[[fault]]
from = "00:00:02"
to = "00:00:06"
garble = 1

[[fault]]
from = "00:00:06"
to = "00:00:10"
truncate = 1
)";
    WindowRig w(spoilt);
    const std::vector<Cycle> headless = headlessCycles(12, spoilt);
    w.press("Command2");
    bool showedSpoilt = false; // a latitude the receiver, going east, never had
    for (std::size_t i = 0; i < headless.size(); ++i) {
        const Cycle c = w.cycle();
        showedSpoilt = showedSpoilt || w.field("Text2") != "N5352.0820";
        EXPECT_EQ(c.lines, headless[i].lines) << "the cycle at " << i << " s";
        EXPECT_EQ(w.bar("VScroll1"), speedBar(50)) << i << " s";
        EXPECT_EQ(w.bar("HScroll1"), static_cast<int>(scales::barFromCourse(90))) << i << " s";
        EXPECT_EQ(w.bar("VScroll2"), satellitesBar(7)) << i << " s";
        EXPECT_EQ(w.bar("HScroll2"), hdopBar(1.5)) << i << " s";
        EXPECT_EQ(w.bar("VScroll3"), -3) << i << " s";
    }
    EXPECT_TRUE(showedSpoilt) << "the window shows what was sent";
    // What the window showed last is the last cycle, intact again.
    EXPECT_EQ(w.field("Text2"), "N" + headless.back().gga(2));
    EXPECT_EQ(w.text("Label3"), "07 - Sat");
}

} // namespace
} // namespace korvane
