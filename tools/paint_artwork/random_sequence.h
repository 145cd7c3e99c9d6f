#pragma once

#include <cstdint>

// A fixed pseudo-random sequence, so the pictures come out the same each run.
class RandomSequence {
public:
    explicit RandomSequence(std::uint32_t seed)
        : state_(seed)
    {
    }

    // Uniform in [0, 1).
    double next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / 16777216.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint32_t state_;
};
