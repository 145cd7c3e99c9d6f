#pragma once

#include <string>
#include <variant>

#include "app/options.h"
#include "scenario/scenario.h"
#include "transmission/transmission.h"

namespace korvane::app {

// What makes the source of a simulated transmission.
using SimulationSourceMaker = decltype(TransmissionParts::makeSimulationSource);

// The scenario file --scenario names, read and checked, or what is wrong
// with it for the terminal: "FILE:LINE: what is wrong", or "FILE: reason"
// when it cannot be read. A GPX route it names is read beside it.
std::variant<scenario::Scenario, std::string> loadScenario(const std::string& path);

// Makes every simulated transmission run `scenario` from its beginning,
// with the options' seed (1 without one) and start time (without one, the
// clock's time when the transmission starts) and --fast.
SimulationSourceMaker scenarioSourceMaker(const scenario::Scenario& scenario, const Options& options);

} // namespace korvane::app
