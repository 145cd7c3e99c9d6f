#pragma once

#include "state/window_state.h"
#include "ui/initial_captions.h"

namespace korvane {

// A window state with the words the window gives it when it is made, for
// tests of what the window shows without making the window itself.
struct CaptionedState : WindowState {
    CaptionedState() { showInitialCaptions(*this); }
};

} // namespace korvane
