#include "transmission/pacing_interval.h"

#include "base/text_rules.h"

namespace korvane {

namespace {
constexpr int ceilingMs = 5000;
constexpr int aboveCeilingMs = 2500;
constexpr int initialMs = 500;
} // namespace

PacingInterval pacingIntervalFromEntry(std::string_view entry)
{
    double value = text::leadingNumber(entry);
    if (value > ceilingMs)
        return { aboveCeilingMs, std::to_string(aboveCeilingMs) };
    // Anything not above 5000 that still fails to fit 32 bits is far below 0.
    auto rounded = text::roundHalfEven32(value);
    if (!rounded || *rounded <= 0)
        return { initialMs, std::to_string(initialMs) };
    return { *rounded, std::nullopt };
}

} // namespace korvane
