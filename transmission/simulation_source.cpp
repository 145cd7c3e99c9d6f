#include "transmission/simulation_source.h"

#include "base/checksum.h"
#include "nmea/auswerten.h"
#include "nmea/simulated_cycle.h"

namespace korvane {

SimulationSource::SimulationSource(WindowState& state, Clock& clock, RandomSource& random)
    : state_(state)
    , clock_(clock)
    , random_(random)
{
}

SourceStep SimulationSource::tick(SentenceLine& line)
{
    // Decided once for the whole cycle; only a write the port refuses cuts
    // it short, and then nothing more of it goes out.
    bool holding = !line.hasRoomForCycle();
    nmea::simulatedCycle(state_, clock_, random_, [&] {
        if (!line.open())
            return;
        state_.currentSentence = text::withChecksum(state_.currentSentence);
        holding = holding || !line.put(state_.currentSentence);
        if (holding && line.open())
            line.passOn(state_.currentSentence);
        if (line.open())
            nmea::auswerten(state_);
    });
    return holding ? SourceStep::HeldBack : SourceStep::Sent;
}

} // namespace korvane
