#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "scenario/scenario.h"
#include "scenario/scenario_error.h"

namespace korvane::scenario {

// Reads a file a scenario names (a GPX route): its text, or nothing with the
// system's reason.
using FileText = std::function<std::optional<std::string>(const std::string& path, std::string& reason)>;

// Reads a scenario in TOML from `text`, which came from `fileName`. Every
// table and key is checked: an unknown one, a value of the wrong type or out
// of range, timed events out of order, a fault window that ends before it
// starts, an event or fault after the end, and an event at a point the route
// does not have are errors at their line. A GPX route is read through
// `readFile`, relative to the scenario's folder.
std::variant<Scenario, ScenarioError> readScenario(
    std::string_view text, const std::string& fileName, const FileText& readFile);

} // namespace korvane::scenario
