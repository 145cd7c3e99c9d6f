#pragma once

#include "state/window_state.h"

namespace korvane::nmea {

// Evaluates state.currentSentence: parse() reads it (sentence_reading.h) and
// show() puts what it says into the window (reading_display.h). Every other
// line than GGA, VTG and RMC changes nothing. Nothing is thrown.
void auswerten(WindowState& state);

} // namespace korvane::nmea
