#pragma once

#include "app/runtime.h"
#include "ui/form1.h"
#include "ui/receiver_controls.h"

namespace korvane::app {

// The window over a run, wired as the program wires it: the form shows the
// run's state, what each sentence said and where a playback stands, and the
// controls drive the simulated receiver.
//
// With a scenario it is the scenario that sets the receiver, so while it
// runs the simulation's scroll bars (speed, course, satellites, HDOP,
// altitude) follow the values the receiver sends with, at their steps; the
// receiver keeps the scenario's exact values. The user may still move them;
// a bar the user moves sets the receiver at the bar's own steps. The window
// shows every sentence sent, spoilt on the wire or not, but what a sentence
// seems to say never moves the receiver then.
//
// The runtime must outlive the window.
class RunWindow {
public:
    RunWindow(Runtime& runtime, bool scenario);
    ~RunWindow();
    RunWindow(const RunWindow&) = delete;
    RunWindow& operator=(const RunWindow&) = delete;

    Form1& form() { return form_; }

private:
    Runtime& runtime_;
    Form1 form_;
    ReceiverControls receiverControls_;
};

} // namespace korvane::app
