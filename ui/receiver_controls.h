#pragma once

#include "nmea/simulated_receiver.h"
#include "state/window_state.h"

namespace korvane {

// Keeps the simulated receiver's model in step with the window's controls:
// course, speed, satellites, HDOP and altitude from their scroll bars
// (through the control scales), the position from the position fields.
//
// A position field that shows what the receiver last sent is not read back:
// that text is rounded to the field's resolution, and the receiver goes on
// from its exact position. When it shows up there, the course bar follows
// the receiver's course, which turns by itself over a pole. Any other text the field takes (typed, set from the
// command line, shown from a played recording) places the receiver there,
// when it can be read (see position_entry.h); an unreadable field leaves the
// receiver where it was.
class ReceiverControls {
public:
    // Takes every control's value at once, then follows their changes.
    ReceiverControls(WindowState& state, nmea::SimulatedReceiver& receiver);
    ~ReceiverControls();
    ReceiverControls(const ReceiverControls&) = delete;
    ReceiverControls& operator=(const ReceiverControls&) = delete;

private:
    void take(Control control);
    void showCourseHeld();

    WindowState& state_;
    nmea::SimulatedReceiver& receiver_;
    int subscription_ = 0;
};

} // namespace korvane
