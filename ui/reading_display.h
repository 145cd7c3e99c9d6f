#pragma once

#include "nmea/sentence_reading.h"
#include "state/window_state.h"

namespace korvane {

// Shows what a sentence said in the window: time, position, fix status,
// satellites, reception, altitude, speed and course.
//
// The position of a GGA or RMC goes into Text2 and Text3. A VTG sets
// state.vtgSeen; from then on an RMC no longer shows speed and course. While
// state.simulating is false (playback) the simulation's scroll bars follow
// the shown satellites, HDOP, altitude and course; a value outside a bar's
// range leaves it where it is.
void showReading(const nmea::Reading& reading, WindowState& state);

} // namespace korvane
