#pragma once

#include "app/options.h"
#include "state/window_state.h"

namespace korvane::app {

// Sets the fields and scroll bars the window would, so that a transmission
// started afterwards behaves as if the user had set them by hand.
void applyOptions(const Options& options, WindowState& state);

// The scroll bar positions behind the values a user thinks in.
int courseToHScroll1(int course); // 360 -> 179, 1 -> 180, 181 -> 0
int speedToVScroll1(int kmh); // 30 -> 220
int satellitesToVScroll2(int count); // 4 -> 8
int hdopToHScroll2(double hdop); // 0.5 -> 1
int altitudeToVScroll3(int metres); // 50 -> -5

} // namespace korvane::app
