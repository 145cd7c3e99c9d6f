#pragma once

#include <cstddef>
#include <vector>

#include "base/random_source.h"

namespace korvane::platform {

// Hands out a scripted sequence of values, from the start again when it runs
// out. Counts how many were drawn so tests can check the order of draws.
class ScriptedRandomSource : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<float> values)
        : values_(std::move(values))
    {
    }

    float next() override
    {
        float v = values_.empty() ? 0.0f : values_[drawn_ % values_.size()];
        ++drawn_;
        return v;
    }

    std::size_t drawn() const { return drawn_; }

private:
    std::vector<float> values_;
    std::size_t drawn_ = 0;
};

} // namespace korvane::platform
