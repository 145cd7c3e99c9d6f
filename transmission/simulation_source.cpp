#include "transmission/simulation_source.h"

#include <utility>

namespace korvane {

SimulationSource::SimulationSource(
    nmea::SimulatedReceiver& receiver, Clock& clock, RandomSource& random, ReadingReport report)
    : receiver_(receiver)
    , clock_(clock)
    , random_(random)
    , report_(std::move(report))
{
}

SourceStep SimulationSource::tick(SentenceLine& line)
{
    // Decided once for the whole cycle; only a write the port refuses cuts
    // it short, and then nothing more of it goes out.
    bool holding = !line.hasRoomForCycle();
    for (const std::string& sentence : receiver_.cycle(clock_, random_)) {
        if (!line.open())
            break;
        holding = holding || !line.put(sentence);
        if (holding && line.open())
            line.passOn(sentence);
        if (line.open() && report_)
            report_(nmea::parse(sentence));
    }
    return holding ? SourceStep::HeldBack : SourceStep::Sent;
}

} // namespace korvane
