#pragma once

#include "state/window_state.h"

namespace korvane::nmea {

// Evaluates state.currentSentence and shows what it says in the window: time,
// position, fix status, satellites, reception, altitude, speed and course.
// Understands GGA, VTG and RMC from any two-letter talker ("$GPGGA",
// "$GNRMC", ...) and ignores every other line.
//
// The sentence is taken apart by character positions counted from the end of
// known fields, not split at every comma, so a field of unexpected width
// shifts what follows. Every step that cannot be carried out (a text position
// before the start, a negative length, a scroll bar value out of range) is
// skipped and the value it would have set stays as it is; nothing is thrown.
//
// While state.simulating is false (playback) the simulation's scroll bars
// follow the evaluated satellites, HDOP, altitude and course. The position of
// each GGA and RMC is written into Text2 and Text3, which is where the next
// simulated cycle starts from.
void auswerten(WindowState& state);

} // namespace korvane::nmea
