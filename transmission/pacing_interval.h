#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The pacing interval a transmission runs with, read from the interval field
// when it starts.
struct PacingInterval {
    int milliseconds = 500;
    // The text the interval field shows from now on, when the entry was
    // replaced; nothing when the field keeps what the user typed.
    std::optional<std::string> shownInField;
};

// The leading number of `entry`, rounded half to even to whole milliseconds.
// Above 5000 it becomes 2500 (not 5000; exactly 5000 stays). A value that
// rounds to 0 or below, or an entry that does not start with a number, would
// leave a timer that never ticks, so it becomes the initial 500. Either
// replacement is shown in the field.
PacingInterval pacingIntervalFromEntry(std::string_view entry);

} // namespace korvane
