#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/civil_date.h" // days since 1970, which its times count in

// The UTC time and date that the timed sentences of a recording carry, and
// rewriting them. Timed are GGA, RMC, GLL, ZDA and GNS from any two-letter
// talker ("$GPGGA", "$GNRMC", "$GLGNS", ...); a maker's own sentence ("$P...")
// never is.
namespace korvane::nmea {

inline constexpr long long msPerDay = 86'400'000;

// When a sentence says it is.
struct SentenceTime {
    long long msOfDay = 0; // 0 .. msPerDay - 1
    std::optional<long long> day; // days since 1970-01-01, when a date is in it (RMC, ZDA)
};

// The time a timed sentence carries. Nothing for any other line, for an
// empty or malformed time field, and for a sentence whose checksum is wrong:
// a consumer would reject it, and its time may be what was damaged.
//   "$GPGGA,123519,..." -> 12:35:19.000, no date
//   "$GNRMC,081411.000,A,...,260514,,,A*74" -> 08:14:11.000 on 2014-05-26
std::optional<SentenceTime> sentenceTime(std::string_view line);

// The line with every time and date field of a timed sentence set to
// `utcMs` (milliseconds since 1970-01-01 UTC). A field keeps its width (the
// digits after a time's decimal point) and an empty one stays empty. A
// correct checksum is recomputed; a wrong one stays wrong by the same bits,
// so a consumer still rejects it. Any other line comes back unchanged.
std::string retimed(std::string_view line, long long utcMs);

} // namespace korvane::nmea
