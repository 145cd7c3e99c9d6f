#pragma once

namespace korvane {

// Uniform single-precision values in [0, 1). Never reseeded by the program,
// so a run repeats the same sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

} // namespace korvane
