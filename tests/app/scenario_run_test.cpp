#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/scenario_setup.h"
#include "runtime_rig.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// A scenario file in the temporary folder, removed after the test.
struct ScenarioFile {
    explicit ScenarioFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    ~ScenarioFile() { std::remove(path.c_str()); }
    // One a test: ctest runs the tests side by side.
    std::string path
        = ::testing::TempDir() + "korvane_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".toml";
};

// A headless run of the scenario `text`, as fast as the line takes it, from
// 2026-03-01T12:00:00Z at one cycle a second, sent; nothing when the file
// cannot be read (the test has failed then).
std::unique_ptr<RuntimeRig> fastRun(const std::string& text)
{
    ScenarioFile file(text);
    const auto read = app::loadScenario(file.path);
    EXPECT_TRUE(std::holds_alternative<scenario::Scenario>(read)) << std::get<std::string>(read);
    if (!std::holds_alternative<scenario::Scenario>(read))
        return nullptr;
    app::Options options = RuntimeRig::headless();
    options.scenario = file.path;
    options.startTime = 1772366400; // 2026-03-01T12:00:00Z
    options.fast = true;
    auto rig = std::make_unique<RuntimeRig>(
        options, nullptr, app::scenarioSourceMaker(std::get<scenario::Scenario>(read), options));
    rig->runtime->state().text5.set("1000");
    rig->runtime->transmission().send();
    return rig;
}

TEST(ScenarioRunTest, AScenarioFileThatCannotBeReadSaysWhereAndWhy)
{
    const auto missing = app::loadScenario(::testing::TempDir() + "no_such_scenario.toml");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(
        std::get<std::string>(missing), ::testing::TempDir() + "no_such_scenario.toml: No such file or directory");

    ScenarioFile bad("[start]\nsatellites = 5\n\n[end]\nat = \"3 minutes\"\n");
    const auto read = app::loadScenario(bad.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), bad.path + ":5: at must be a time from the start, \"hh:mm:ss\"");
}

TEST(ScenarioRunTest, AHeadlessRunFollowsTheScenarioAndEndsWithItAtStatusZero)
{
    auto run = fastRun("[start]\nsatellites = 5\n[[event]]\nat = \"00:00:02\"\nsatellites = 9\n"
                       "[end]\nat = \"00:00:04\"\n");
    ASSERT_TRUE(run);
    RuntimeRig& rig = *run;
    rig.runToExit();

    EXPECT_EQ(rig.log.back(), "exit 0");
    // Four cycles of a second, each stamped with the scenario's time, from
    // the start's satellites to the event's.
    std::vector<std::string> times, satellites;
    for (const auto& sentence : rig.echo.written)
        if (sentence.rfind("$GPGGA,", 0) == 0) {
            std::vector<std::string> fields;
            std::string field;
            std::istringstream in(sentence);
            while (std::getline(in, field, ','))
                fields.push_back(field);
            times.push_back(fields.at(1));
            satellites.push_back(fields.at(7));
        }
    EXPECT_EQ(times, (std::vector<std::string> { "120000", "120001", "120002", "120003" }));
    EXPECT_EQ(satellites, (std::vector<std::string> { "05", "05", "09", "09" }));
    EXPECT_EQ(rig.runtime->receiver().model().satellitesInUse, 9);
    // The fast run asked for no waits between its cycles.
    EXPECT_EQ(rig.timer.lastInterval, 0);
}

TEST(ScenarioRunTest, ASentenceCutWithoutItsLineEndRunsOnIntoTheNextOnTheLine)
{
    auto run = fastRun("[start]\nsatellites = 4\n[[fault]]\nfrom = \"00:00:01\"\nto = \"00:00:02\"\n"
                       "truncate_no_crlf = 1\n[end]\nat = \"00:00:03\"\n");
    ASSERT_TRUE(run);
    RuntimeRig& rig = *run;
    rig.runToExit();
    EXPECT_EQ(rig.log.back(), "exit 0");

    // Three cycles of five sentences; the second cycle's are all cut, each
    // running on into the next, the last into the third cycle's first.
    const std::string& wire = rig.port->written;
    ASSERT_EQ(rig.echo.written.size(), 15u);
    std::string expected;
    for (std::size_t i = 0; i < 15; ++i) {
        const std::string& piece = rig.echo.written[i];
        const bool cut = i >= 5 && i < 10;
        EXPECT_EQ(piece.find('*') == std::string::npos, cut) << piece;
        expected += piece + (cut ? "" : "\r\n");
    }
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(rig.echo.echoed, wire) << "the echo shows the wire as it was, a cut piece running on";
}

// As fast as the line takes it, a slow line is waited for: every cycle goes
// out whole, and waiting is not the line falling behind.
TEST(ScenarioRunTest, AFastRunWaitsForASlowLineWithoutHoldingBackOrCallingItBehind)
{
    auto run = fastRun("[start]\nsatellites = 4\n[end]\nat = \"00:00:20\"\n");
    ASSERT_TRUE(run);
    RuntimeRig& rig = *run;
    bool calledBehind = false;
    for (int i = 0; i < 2000 && rig.loop.exits == 0; ++i) {
        if (i % 4 == 0) // the line takes what waits only now and then
            rig.port->drain();
        rig.timer.fire();
        rig.loop.runPending();
        calledBehind = calledBehind || rig.runtime->state().lineOverloaded.get();
    }
    EXPECT_EQ(rig.log.back(), "exit 0");
    std::size_t cycles = 0;
    for (std::size_t at = rig.port->written.find("$GPGGA"); at != std::string::npos;
         at = rig.port->written.find("$GPGGA", at + 1))
        ++cycles;
    EXPECT_EQ(cycles, 20u) << "every cycle of the 20 s went out";
    EXPECT_FALSE(calledBehind);
}

} // namespace
