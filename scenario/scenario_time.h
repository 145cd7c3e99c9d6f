#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/clock.h"

// The scenario's times: "hh:mm:ss" from the start of a run, and the run's
// start as a UTC instant. Seconds since 1970-01-01T00:00:00Z carry the
// instant, so that a scenario's time of day and date follow from arithmetic
// alone, the same on every machine.
namespace korvane::scenario {

// "00:01:30" -> 90; hours may take more than two digits. Minutes and seconds
// are two digits below 60. Anything else is nothing.
std::optional<double> secondsFromStart(std::string_view text);

// "2026-03-01T12:00:00Z" -> its seconds since 1970; only this form, in UTC.
std::optional<std::int64_t> utcInstant(std::string_view text);

// The clock reading of an instant, and the instant of a reading.
ClockReading readingAt(std::int64_t utcSeconds);
std::int64_t instantOf(const ClockReading& reading);

} // namespace korvane::scenario
