#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "receiver/receiver_model.h"
#include "scenario/scenario_error.h"

namespace korvane::scenario {

// The points of a GPX 1.1 document: its first route's points (rtept), or,
// when it has no route, its first track's points (trkpt, every segment in
// order). A document that is no XML, has neither, or has a point without a
// readable lat and lon in range is an error at its line in `fileName`.
std::variant<std::vector<receiver::GeoPosition>, ScenarioError> readGpxPoints(
    std::string_view text, const std::string& fileName);

} // namespace korvane::scenario
