#pragma once

#include <functional>

#include "base/clock.h"
#include "base/random_source.h"
#include "state/window_state.h"

namespace korvane::nmea {

// One simulated receiver cycle: builds $GPVTG, $GPGGA, $GPRMC, $GPGSV and $GPGSA in this order,
// without checksum. Each is stored in state.currentSentence and then `send`
// is called, which may change the state before it returns; the next sentence
// sees those changes. Course and speed are read once at the start; the
// position fields, VScroll2, HScroll2, VScroll3 and the clock by the GGA.
//
// The GGA moves the position in Text2/Text3 by the whole seconds since
// state.lastGgaTime (not on the first GGA since program start), going on
// from state.exactPosition while a field holds the text the last GGA wrote.
// A position field that cannot be read (see position_entry.h) reads as the
// position of the last GGA built, state.lastGgaLatitude / lastGgaLongitude.
// The GGA's time, satellites and HDOP hold for the RMC, GSV and GSA after it;
// the GSV takes as many messages as the sky has satellites in view.
void simulatedCycle(WindowState& state, Clock& clock, RandomSource& random, const std::function<void()>& send);

} // namespace korvane::nmea
