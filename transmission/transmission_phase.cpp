#include "transmission/transmission_phase.h"

namespace korvane {

void showPhase(WindowState& state, TransmissionPhase phase, bool simulation)
{
    using P = TransmissionPhase;
    const bool underWay = phase == P::Running || phase == P::Stopping;
    // Send comes back as soon as nothing more will be sent, Stop only while
    // stopping still means something; while an error message is on screen
    // the window waits for it, as the transmission does.
    state.command2Visible.set(phase == P::Idle || phase == P::Closing);
    state.command4Visible.set(phase == P::Running || phase == P::Acknowledging);
    state.sendingActive = phase == P::Running;
    state.simulating = underWay && simulation;
    if (!underWay)
        state.lineOverloaded.set(false);
}

} // namespace korvane
