#pragma once

#include "base/clock.h"
#include "base/random_source.h"
#include "state/window_state.h"
#include "transmission/sentence_source.h"

namespace korvane {

// The simulated receiver: one cycle of five sentences per tick, built from
// the window state. Every sentence is evaluated, whether it went out or not,
// so the position moves on and the window follows the track. When the line is
// too busy at the start of a cycle, the whole cycle is held back; a write the
// port refuses holds back the rest of its cycle, so a consumer never misses a
// sentence in the middle of a cycle while later ones of it arrive.
class SimulationSource : public SentenceSource {
public:
    SimulationSource(WindowState& state, Clock& clock, RandomSource& random);
    SourceStep tick(SentenceLine& line) override;

private:
    WindowState& state_;
    Clock& clock_;
    RandomSource& random_;
};

} // namespace korvane
