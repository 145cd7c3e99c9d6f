#pragma once

#include "app/options.h"

namespace korvane::app {

// Opens the window and runs until it is closed; returns the exit status.
int runWindow(int argc, char** argv, const Options& options);

} // namespace korvane::app
