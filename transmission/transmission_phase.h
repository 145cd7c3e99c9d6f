#pragma once

#include "state/window_state.h"

namespace korvane {

// Where a transmission stands. Every change of phase goes through
// showPhase(), the one place that sets the buttons and flags from it.
enum class TransmissionPhase {
    Idle, // Send shows; nothing is open
    Running, // Stop shows; sentences go out at every tick
    Stopping, // Stop was pressed: one more cycle or line, then the end
    Closing, // ended; the port is writing out what it holds before it closes
    Acknowledging, // ended by an error whose message is still on screen
};

// The button visibility and the flags that follow from `phase`. `simulation`
// is the running transmission's mode.
void showPhase(WindowState& state, TransmissionPhase phase, bool simulation);

} // namespace korvane
