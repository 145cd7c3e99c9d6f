// The text rules every sentence rests on, fed any bytes: numbers read from
// any text, numbers written and read back, rounding, text positions and the
// checksum.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/checksum.h"
#include "base/text_rules.h"

using namespace korvane::text;

namespace {

// Prints the broken promise and aborts, so the fuzzer records the input as a crash with the rule
// named.
void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

// Copies at most sizeof(T) bytes; when fewer bytes remain, the rest of `value` stays
// zero-initialised. memcpy also avoids reading a misaligned T straight from the byte buffer.
template <typename T> T take(const std::uint8_t* data, std::size_t size)
{
    T value {};
    std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
    return value;
}

// A number written with StrNumber reads back as itself to the digits kept.
void writtenAndReadBack(double x, Precision precision)
{
    const std::string text = strNumber(x, precision);
    const std::string trimmed = strNumberTrimmed(x, precision);
    require(!text.empty() && !trimmed.empty(), "StrNumber is never empty");
    // The plain form may differ from the trimmed one only by a single leading blank.
    require(text == (text[0] == ' ' ? " " + trimmed : trimmed), "trimmed only drops the blank");
    require(text.find_first_of(",e") == std::string::npos, "no locale's comma, upper-case exponent");
    // For Single, x is narrowed to float first, so a finite double beyond float's range becomes
    // infinity. That is the case the next check covers.
    const double value = precision == Precision::Single ? static_cast<float>(x) : x;
    if (!std::isfinite(value)) {
        require(text == " 0", "a value beyond single precision is never written as infinity");
        return;
    }
    require(text[0] == (value < 0 ? '-' : ' '), "a blank for non-negative, '-' for negative");
    const double back = leadingNumber(text);
    require(leadingNumber(trimmed) == back, "the blank does not change the number");
    if (std::fabs(value) < (precision == Precision::Single ? FLT_MIN : DBL_MIN))
        return; // subnormals carry fewer digits than the rule keeps
    // Half a unit in the last kept digit, plus the rounding of reading the
    // text back into a double.
    const double keptDigits = (precision == Precision::Single ? 5e-7 : 5e-15) + DBL_EPSILON;
    // The bound is relative: for Double and value 1000.0, back may differ by at most about 1000 ×
    // (5e-15 + 2.2e-16), roughly 5.2e-12.
    require(std::fabs(back - value) <= std::fabs(value) * keptDigits, "read back to the digits kept");
    // Whole numbers below 1e7 (Single) or 1e15 (Double) need no more digits than are kept, so they
    // must come back bit for bit.
    if (value == std::floor(value) && std::fabs(value) < (precision == Precision::Single ? 1e7 : 1e15))
        require(back == value, "whole numbers are written exactly");
}

void rounding(double x)
{
    // An empty result is allowed only for magnitudes of 32767 and up. Example: 2.5 rounds to 2,
    // giving d = -0.5, a tie on an even result.
    if (auto r = roundHalfEven16(x)) {
        const double d = *r - x;
        require(std::fabs(d) <= 0.5, "rounding goes to the nearest integer");
        if (std::fabs(d) == 0.5)
            require(*r % 2 == 0, "a tie goes to the even neighbour");
    } else {
        require(!(std::fabs(x) < 32767), "only a value beyond 16 bits fails");
    }
    // The NaN allowance keeps the check total, though the caller passes only finite x.
    require(floorNumber(x) <= x || std::isnan(x), "floor is not above the value");
    // Beyond about 1e15, adding 1 to the floor may round away, so these two checks are limited to
    // smaller values.
    if (std::isfinite(x) && std::fabs(x) < 1e15) {
        require(floorNumber(x) + 1 > x, "floor is less than one below the value");
        require(floorNumber(x) == std::trunc(floorNumber(x)), "floor is a whole number");
    }
}

void textPositions(std::string_view s, long start, long length, std::string_view t)
{
    const auto part = mid(s, start, length);
    // Mid takes a 1-based start, so start 0 or below must fail, as must a negative length.
    require(part.has_value() == (start >= 1 && length >= 0), "Mid fails just for a start below 1 or a negative length");
    if (part) {
        require(static_cast<long>(part->size()) <= length, "Mid gives at most the length asked");
        if (!part->empty())
            require(s.substr(static_cast<std::size_t>(start - 1), part->size()) == *part, "Mid cuts from the start");
    }
    const auto rest = mid(s, start);
    require(rest.has_value() == (start >= 1), "Mid without length fails just for a start below 1");
    const auto found = inStr(start, s, t);
    require(found.has_value() == (start >= 1), "InStr fails just for a start below 1");
    // A result of 0 is not checked further; only a positive, 1-based position must point at t.
    if (found && *found > 0) {
        require(*found >= start, "InStr finds at or after the start");
        require(s.substr(static_cast<std::size_t>(*found - 1), t.size()) == t, "InStr finds the text");
    }
    // Left is called with the raw length, which may be negative or exceed the text.
    require(left(s, length).size() <= s.size(), "Left never grows the text");
}

} // namespace

// Bytes 0-7: a double; 8-11: a float; 12-15 and 16-19: a start and a length;
// 20: the length of the searched text; the rest: the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input is also read as text, whatever its bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double read = leadingNumber(text);
    require(std::isfinite(read), "the leading-number rule gives a finite number");

    const double x = take<double>(data, size);
    // The float comes from bytes 8 to 11, and is 0 when the input has at most eight bytes.
    const float f = size > 8 ? take<float>(data + 8, size - 8) : 0.0f;
    if (std::isfinite(x)) {
        writtenAndReadBack(x, Precision::Double);
        writtenAndReadBack(x, Precision::Single);
        // The number read from the text must also survive writing and reading back.
        writtenAndReadBack(read, Precision::Double);
        rounding(x);
    }
    if (std::isfinite(f))
        writtenAndReadBack(f, Precision::Single);

    // % 1000 keeps the sign, so negative starts reach the failure paths. Example: -1234 gives
    // -234. Short input defaults to start 1, length 0.
    const long start = size > 12 ? take<std::int32_t>(data + 12, size - 12) % 1000 : 1;
    const long length = size > 16 ? take<std::int32_t>(data + 16, size - 16) % 1000 : 0;
    // The searched text is 0 to 3 characters cut from the front of s, so it is often found.
    const std::size_t searched = size > 20 ? data[20] % 4 : 1;
    const std::string_view s = size > 21 ? text.substr(21) : text;
    textPositions(s, start, length, s.substr(0, searched));

    // withChecksum must append exactly '*' and two hex digits.
    const std::string framedSentence = withChecksum(s);
    require(
        framedSentence.size() == s.size() + 3 && framedSentence.substr(0, s.size()) == s, "the checksum is appended");
    // Three chars hold two hex digits and the terminating NUL written by snprintf.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", checksum(s));
    require(framedSentence.substr(s.size()) == std::string("*") + hex, "two upper-case hex digits after '*'");
    return 0;
}
