#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::app {

// Where a playback stands, as the progress line shows it.
struct ProgressFigures {
    long sent = 0; // lines the line has taken
    std::optional<long> total; // lines in the file, when they could be counted
    std::string recorded; // the newest recorded UTC, "12:35:19"; "" for none yet
    std::optional<double> secondsLeft; // at the current rate, when known
};

// "line 1234 of 5000 (24%), recorded 12:35:19, 2 min 5 s left"; the parts
// not known are left out ("line 1234, recorded 12:35:19").
std::string progressText(const ProgressFigures& figures);

// "5 s", "2 min 5 s", "1 h 02 min": seconds rounded up, so that nothing
// says 0 s while something is left.
std::string durationText(double seconds);

// The UTC time of day a sentence carries, "hh:mm:ss": GGA, RMC, GNS and ZDA
// in their first field, GLL in its fifth, any talker. Nothing for other
// sentences, an empty or malformed time field, or a line that is not a
// sentence.
std::optional<std::string> recordedTime(std::string_view sentence);

} // namespace korvane::app
