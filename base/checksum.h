#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::text {

// XOR of every character after the leading "$".
//   "$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5" -> 0x03
std::uint8_t checksum(std::string_view sentence);

// The sentence with "*" and its checksum as two uppercase hex digits.
//   "$GPVTG,360.0,T,,M,16,N,30,K" -> "$GPVTG,360.0,T,,M,16,N,30,K*61"
std::string withChecksum(std::string_view sentence);

// What goes on the line and into the log: the text followed by CR LF.
std::string framed(std::string_view text);

} // namespace korvane::text
