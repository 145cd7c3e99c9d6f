#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a user may type into the position fields (Text2, Text3, --lat, --lon)
// and the cycle can read: a hemisphere letter, then digits with at most one
// "." and at least one digit. Blanks around the entry are ignored and the
// letter may be lower case. Anything else (a comma for the point, a blank
// inside, a missing letter) is unreadable, and the window marks it so.
namespace korvane::nmea {

// The entry in the form the cycle writes, or nothing when unreadable:
//   " n4807.038 " -> "N4807.038"   "S3352.5" -> "S3352.5"
//   "N48,07" "4807.038" "E4807.038" "N" "N." "N48 07" -> nothing
std::optional<std::string> readableLatitude(std::string_view entry);
//   "w01131.000" -> "W01131.000"   "N01131.000" -> nothing
std::optional<std::string> readableLongitude(std::string_view entry);

} // namespace korvane::nmea
