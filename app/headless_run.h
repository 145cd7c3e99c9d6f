#pragma once

#include "app/options.h"

namespace korvane::app {

// Runs one transmission without a window and returns the exit status:
// 0 at a normal end, 1 when the port cannot be opened or fails.
int runHeadless(int argc, char** argv, const Options& options);

} // namespace korvane::app
