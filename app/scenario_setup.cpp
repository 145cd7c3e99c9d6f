/*
 * Reads a scenario file whole and hands the text to scenario::readScenario, along with readWhole
 * so that files the scenario names are read the same way. A read failure and a parse failure each
 * become one message for the terminal. scenarioSourceMaker copies the scenario and the needed
 * options into a factory that builds a fresh ScenarioSource for each simulated transmission.
 */
#include "app/scenario_setup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "scenario/scenario_reader.h"
#include "scenario/scenario_source.h"
#include "scenario/scenario_time.h"

namespace korvane::app {
namespace {

std::optional<std::string> readWhole(const std::string& path, std::string& reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // bad() marks a read failure partway through. An empty file is not one, and it yields an empty
    // text.
    if (in.bad()) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

} // namespace

std::variant<scenario::Scenario, std::string> loadScenario(const std::string& path)
{
    std::string reason;
    const auto text = readWhole(path, reason);
    if (!text)
        return path + ": " + reason;
    // readWhole is passed on so that a file the scenario names is read and reported the same way.
    auto read = scenario::readScenario(*text, path, readWhole);
    if (auto* error = std::get_if<scenario::ScenarioError>(&read))
        return error->text();
    return std::get<scenario::Scenario>(std::move(read));
}

SimulationSourceMaker scenarioSourceMaker(const scenario::Scenario& scenario, const Options& options)
{
    // The scenario is captured by copy, so the maker stays usable after the caller's scenario is
    // gone.
    return [scenario, seed = options.seed.value_or(1), start = options.startTime, fast = options.fast](
               nmea::SimulatedReceiver& receiver, Clock& clock, RandomSource&, ReadingReport report) {
        // The clock is read only when the transmission starts, so without a start time each run
        // begins at that moment.
        const scenario::ScenarioRun run { start ? *start : scenario::instantOf(clock.now()), seed, fast };
        return std::make_unique<scenario::ScenarioSource>(receiver, scenario, run, std::move(report));
    };
}

} // namespace korvane::app
