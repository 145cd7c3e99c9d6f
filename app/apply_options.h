#pragma once

#include "app/options.h"
#include "state/window_state.h"

namespace korvane::app {

// Sets the fields and scroll bars the window would, so that a transmission
// started afterwards behaves as if the user had set them by hand.
void applyOptions(const Options& options, WindowState& state);

} // namespace korvane::app
