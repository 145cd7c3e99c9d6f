#pragma once

#include <cstdint>

#include "base/random_source.h"

namespace korvane::platform {

// The program's random source: a fixed-seed 64-bit linear congruential
// generator, so every run repeats the same sequence, as a test receiver should.
class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed = 0x4b6f7276616e65ULL)
        : state_(seed)
    {
    }

    float next() override
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 24 bits fill a float's mantissa exactly, so the value is < 1.
        return static_cast<float>(state_ >> 40) * (1.0f / 16777216.0f);
    }

private:
    std::uint64_t state_;
};

} // namespace korvane::platform
