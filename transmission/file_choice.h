#pragma once

#include <string>

#include "state/window_state.h"

namespace korvane {

// A file chosen for playback, by "Datei laden" or on the command line: it is
// played from the next transmission on, its path shows in Label1, and the
// five simulation scroll bars only follow the evaluated values from now on.
void chooseNmeaFile(WindowState& state, const std::string& path);

} // namespace korvane
