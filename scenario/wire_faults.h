#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace korvane::scenario {

// What goes on the wire for one sentence: its bytes, with or without CR LF
// after them.
struct WirePiece {
    std::string bytes;
    bool lineEnd = true;

    bool operator==(const WirePiece&) const = default;
};

// The faults of a scenario, drawn from a generator of their own seeded with
// the run's seed. The generator is asked only inside a fault's window, and
// always the same number of times for each sentence and cycle, so that the
// same seed gives the same faults and a different seed changes only what
// goes out inside the windows.
class WireFaults {
public:
    WireFaults(std::vector<Fault> faults, std::uint64_t seed);

    // What goes out for `sentence` (with its checksum, without CR LF) at
    // `seconds` from the start: nothing (dropped), the sentence, or it
    // changed: a wrong checksum, a garbled byte, cut short (never keeping
    // its "*"), sent twice.
    std::vector<WirePiece> sentence(const std::string& sentence, double seconds);

    // Once a cycle, in this order: how much the next wait moves (either
    // way), how many cycles a burst starting now holds (0: none), and how
    // long a pause starting now is silent (0: none).
    int jitterMs(double seconds);
    int burstCycles(double seconds);
    int pauseMs(double seconds);

private:
    const Fault* at(double seconds) const;
    // Uniform in [0, 1) from the generator's 53 high bits: the same on every
    // machine and library, as std's distributions are not.
    double uniform();

    std::vector<Fault> faults_;
    std::mt19937_64 generator_;
};

} // namespace korvane::scenario
