#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The small text rules every sentence rests on. None depends on the locale.
// Text positions count from 1; an operation that can fail returns nothing.
namespace korvane::text {

enum class Precision { Double, Single };

// A number as text: a leading blank for non-negative values, "-" otherwise;
// whole numbers without a point; at most 15 (single: 7) significant digits;
// no zero before the point below 1; exponent form below 1E-4 or from
// 10^digits on.
//   0.5 -> " .5"   -50 -> "-50"   53.86803333333334 -> " 53.8680333333333"
//   0.00001 -> " 1E-05"   1E15 -> " 1E+15"
std::string strNumber(double value, Precision precision = Precision::Double);
// The same without the leading blank: 0.5 -> ".5".
std::string strNumberTrimmed(double value, Precision precision = Precision::Double);

// Reads the number at the start of `text`, as far as it fits; no number is 0.
//   "12abc" -> 12   ".5" -> 0.5   "1,5" -> 1   "N5352.082" -> 0
double leadingNumber(std::string_view text);

// Round half to even into a 16-bit (controls) or 32-bit (timer) integer;
// nothing when the result does not fit.  2.5 -> 2, 3.5 -> 4, -0.5 -> 0
std::optional<std::int16_t> roundHalfEven16(double value);
std::optional<std::int32_t> roundHalfEven32(double value);
// Round half to even as a number, without a range check.
double roundHalfEven(double value);

// The greatest whole number not above `value`: -0.5 -> -1.
double floorNumber(double value);

// A whole number with at least `digits` digits: 4 -> "04", 2004 -> "2004".
std::string withLeadingZeros(double value, int digits);
// Text is first read by the leading-number rule: "4" -> "04".
std::string withLeadingZeros(std::string_view text, int digits);

// "hhmmss", 24-hour, two digits each.
std::string clockStamp(int hour, int minute, int second);

// The first n characters, or all of s when shorter (n below 0 counts as 0).
std::string left(std::string_view s, long n);
// Up to len characters from position start; fails when start < 1 or len < 0.
// A start beyond the end gives "".  mid("5352.082", 3, 8) -> "52.082"
std::optional<std::string> mid(std::string_view s, long start, long len);
// Everything from position start on; fails when start < 1.
std::optional<std::string> mid(std::string_view s, long start);
// Position of the first t in s at or after start, 0 when none or start is
// beyond the end; fails when start < 1.  inStr(8, "$GPGGA,,", ",") -> 8
std::optional<long> inStr(long start, std::string_view s, std::string_view t);

} // namespace korvane::text
