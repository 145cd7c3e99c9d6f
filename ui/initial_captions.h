#pragma once

#include "state/window_state.h"

namespace korvane {

// Gives the window's labels, caption and log the words they show before the
// first sentence: "Zeit", "- Sat", "Empfang", "Richtung: ", "GPS Daten", …
// The state record below the window holds no words of its own; the window
// puts them there when it is made.
void showInitialCaptions(WindowState& state);

} // namespace korvane
