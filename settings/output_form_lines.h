#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// How the window's simulated cycle is written, from the settings file's
// lines after the five settings: "Dialect=nmea-4.11", "Sentences=RMC,GGA",
// "Talker=GN", "MarkSimulated=1". As with the output lines, keys are
// matched exactly at the start of the line and the value is kept as
// written, blanks and a CR at its end cut; the last line of a key counts.
// The window keeps these lines where they are when it saves; what the
// values mean is the sentence engine's to say.
struct OutputFormLines {
    std::optional<std::string> dialect;
    std::optional<std::string> sentences;
    std::optional<std::string> talker;
    std::optional<std::string> markSimulated; // "1" marks, "0" does not
};

OutputFormLines outputFormLinesFrom(const std::vector<std::string>& lines);

} // namespace korvane
