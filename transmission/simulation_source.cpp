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
    bool holding = false;
    nmea::simulatedCycle(state_, clock_, random_, [&] {
        if (!line.open())
            return;
        state_.currentSentence = text::withChecksum(state_.currentSentence);
        holding = holding || !line.hasRoom() || !line.put(state_.currentSentence);
        if (line.open())
            nmea::auswerten(state_);
    });
    return holding ? SourceStep::HeldBack : SourceStep::Sent;
}

} // namespace korvane
