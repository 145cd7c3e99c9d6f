#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The line's speed named in the settings file, one line "Baud=N" among the
// lines after the five settings, as the outputs are ("Baud=9600"). The key is
// matched exactly at the start of a line and a later line overrides an
// earlier one; blanks and a CR at the end of the value are cut. The window
// keeps the line where it stands when it saves.
struct BaudLine {
    std::optional<int> baud; // a speed of kLineSpeeds (line_rate.h)
    std::optional<std::string> invalid; // the value, when it is no such speed
};

BaudLine baudLineFrom(const std::vector<std::string>& lines);

} // namespace korvane
