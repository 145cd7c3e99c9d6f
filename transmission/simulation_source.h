#pragma once

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/simulated_receiver.h"
#include "transmission/sentence_source.h"

namespace korvane {

// The simulated receiver on the line: one cycle per tick. Every sentence of
// the cycle is read and reported, whether it went out or not, so whoever
// shows the receiver follows its track. When the line is too busy at the
// start of a cycle, the whole cycle is held back; a write the port refuses
// holds back the rest of its cycle, so a consumer never misses a sentence in
// the middle of a cycle while later ones of it arrive.
class SimulationSource : public SentenceSource {
public:
    SimulationSource(nmea::SimulatedReceiver& receiver, Clock& clock, RandomSource& random, ReadingReport report);
    SourceStep tick(SentenceLine& line) override;

private:
    nmea::SimulatedReceiver& receiver_;
    Clock& clock_;
    RandomSource& random_;
    ReadingReport report_;
};

} // namespace korvane
