#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// How the window plays a recording, from lines of the settings file after
// its five settings, as the output lines are: "Pace=recorded", "Rate=10",
// "Loop=1", "From=08:14:20", "To=08:15:00", "Retime=1", and whether a
// transmission waits for its consumer, "WaitForConsumer=1". Keys are matched
// exactly at the start of the line; the value is kept as written, blanks and
// a CR at its end cut; the last line of a key counts. What a value means is
// the command line's business: the same words are accepted there.
struct PlaybackLines {
    std::optional<std::string> pace, rate, loop, from, to, retime, waitForConsumer;
};

PlaybackLines playbackLinesFrom(const std::vector<std::string>& lines);

} // namespace korvane
