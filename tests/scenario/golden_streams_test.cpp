/*
 * Runs the example scenarios headless, compares the exact bytes they put on the wire with stored
 * transcripts, and checks that the scenario in the documentation reads and runs. Each scenario is
 * read by readScenario with fileText as its file reader. ScenarioSource then drives it over a
 * SimulatedReceiver, and runSource sends the output into a RecordingLine. Setting
 * KORVANE_UPDATE_GOLDEN writes new transcripts instead of comparing; otherwise a mismatch reports
 * the first differing line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "recording_line.h"
#include "scenario/scenario_reader.h"
#include "scenario/scenario_source.h"
#include "scenario/scenario_time.h"

using namespace korvane;
using namespace korvane::scenario;
using namespace korvane::scenario::testing;

namespace {

// Reads a whole file as bytes, or returns nothing and sets reason; its shape lets readScenario use
// it for the files a scenario names.
std::optional<std::string> fileText(const std::string& path, std::string& reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes an example scenario puts on the wire with seed 7, from
// 2026-03-01T12:00:00Z, one cycle a second, as `korvane --headless
// --scenario FILE --seed 7 --start-time 2026-03-01T12:00:00Z --interval 1000`
// sends them.
std::string wireOf(const std::string& name)
{
    const std::string path = std::string(KORVANE_EXAMPLES) + "/" + name + ".toml";
    // The reason lands in a temporary string that is gone after this statement; here only whether
    // the file can be read matters.
    const auto text = fileText(path, *std::make_unique<std::string>());
    if (!text) {
        ADD_FAILURE() << "missing " << path;
        return {};
    }
    auto read = readScenario(*text, path, fileText);
    if (auto* error = std::get_if<ScenarioError>(&read)) {
        ADD_FAILURE() << error->text();
        return {};
    }
    nmea::SimulatedReceiver receiver;
    // The start instant and seed 7 are fixed so that every run sends the same bytes.
    ScenarioSource source(receiver, std::get<Scenario>(read), { *utcInstant("2026-03-01T12:00:00Z"), 7, true }, {});
    RecordingLine line;
    runSource(source, line, 1000);
    return line.wire;
}

class GoldenStreams : public ::testing::TestWithParam<const char*> { };

TEST_P(GoldenStreams, AnExampleScenarioSendsItsTranscript)
{
    const std::string wire = wireOf(GetParam());
    ASSERT_FALSE(wire.empty());
    const std::string goldenPath = std::string(KORVANE_TEST_DATA) + "/" + GetParam() + ".golden";
    // Any set value, even an empty one, rewrites the transcript and skips the comparison.
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
        out << wire;
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    std::ifstream in(goldenPath, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << goldenPath << " (KORVANE_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream golden;
    golden << in.rdbuf();
    const std::string expected = golden.str();
    if (wire == expected)
        return;
    // The first line that differs.
    std::istringstream a(expected), b(wire);
    std::string x, y;
    // Lines are split on \n only, so a \r stays in each line and is compared; ASSERT_EQ stops at
    // the first differing line.
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB)
            break;
        ASSERT_EQ(x, y) << "line " << line << " of " << goldenPath;
    }
    // Reached when every line compares equal yet the bytes still differ.
    FAIL() << "the transcripts differ";
}

TEST(ScenarioDocsTest, TheWorkedExampleReadsAndRunsToItsEnd)
{
    std::string reason;
    const auto docs = fileText(std::string(KORVANE_EXAMPLES) + "/../scenarios.md", reason);
    ASSERT_TRUE(docs);
    // The first toml code fence; 8 is the length of its opening marker, newline included.
    const auto begin = docs->find("```toml\n");
    ASSERT_NE(begin, std::string::npos);
    const auto end = docs->find("```", begin + 8);
    auto read = readScenario(docs->substr(begin + 8, end - begin - 8), "scenarios.md", fileText);
    ASSERT_TRUE(std::holds_alternative<Scenario>(read)) << std::get<ScenarioError>(read).text();
    nmea::SimulatedReceiver receiver;
    // Start time 0 here; this test counts cycles and does not look at the bytes.
    ScenarioSource source(receiver, std::get<Scenario>(read), { 0, 7, true }, {});
    RecordingLine line;
    // Three minutes, a cycle a second, then the end: the first wait and
    // one after each cycle.
    EXPECT_EQ(runSource(source, line, 1000).size(), 1u + 180u);
}

// Test names may not contain hyphens, so the generator turns them into underscores, e.g.
// harbour_exit.
INSTANTIATE_TEST_SUITE_P(Examples, GoldenStreams, ::testing::Values("harbour-exit", "degraded-sky", "faulty-stream"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
