#pragma once

#include <string>

namespace korvane::app {

// Writes one echoed sentence and its line end to standard output. False when
// the output refuses it (a reader that has gone, a full device): the echo is
// then broken, and a run whose echo is broken must say so by its status.
bool echoLine(const std::string& sentence);

} // namespace korvane::app
