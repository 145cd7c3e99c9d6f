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
// position fields, VScroll2, HScroll2, VScroll3 and the clock when the
// sentence that needs them is built.
//
// The GGA moves the position in Text2/Text3 by the whole seconds since
// state.lastGgaTime (not on the first GGA since program start). A position
// field that cannot be read (see readableLatitude) reads as the position of
// the last GGA built, state.lastGgaLatitude / lastGgaLongitude.
void simulatedCycle(WindowState& state, Clock& clock, RandomSource& random, const std::function<void()>& send);

} // namespace korvane::nmea
