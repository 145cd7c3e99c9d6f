#pragma once

#include "app/options.h"
#include "nmea/simulated_receiver.h"
#include "state/window_state.h"

namespace korvane::app {

// Sets the simulated receiver's model from the options, and the fields and
// scroll bars the window would show for them, so that a transmission started
// afterwards behaves as if the user had set them by hand. The model is set
// directly: headless, nothing maps the window's controls onto it.
void applyOptions(const Options& options, WindowState& state, nmea::SimulatedReceiver& receiver);

} // namespace korvane::app
