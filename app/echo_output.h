#pragma once

#include <string>

namespace korvane::app {

enum class Echo {
    Written,
    Failed, // the output refused it: a reader that has gone, a full device
    Abandoned // a reader that does not read held it up, and a quit signal came
};

// Writes one echoed sentence and its line end to standard output. A run
// whose echo failed must say so by its status. A write that waits on a
// stalled reader is given up when a quit signal arrives, so that the signal
// still ends the program.
Echo echoLine(const std::string& sentence);

} // namespace korvane::app
