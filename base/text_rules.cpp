/*
 * Turns numbers into text and back by fixed rules, rounds half to even with range checks, and
 * gives 1-based substring and search helpers that return nothing for a position below 1. strNumber
 * hands the magnitude to magnitudeText, which picks whole, plain or exponent form, and adds the
 * sign itself; withLeadingZeros and clockStamp build on it.
 */
#include "base/text_rules.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvane::text {
namespace {

int significantDigits(Precision precision)
{
    // magnitudeText rounds to this many significant digits and switches to exponent form from
    // 10^digits on.
    return precision == Precision::Single ? 7 : 15;
}

// The magnitude's digits without sign: "30", ".5", "1E-05".
std::string magnitudeText(double magnitude, int digits)
{
    if (magnitude == 0)
        return "0";
    // Whole values below 10^digits print as they are, 30 -> "30"; 1E15 at fifteen digits fails the
    // bound and ends up in exponent form.
    if (magnitude == std::floor(magnitude) && magnitude < std::pow(10.0, digits)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", magnitude);
        return buf;
    }
    // Round to the allowed significant digits first; the exponent of the
    // rounded value decides between plain and exponent form.
    char buf[64];
    // At fifteen digits 0.5 gives "5.00000000000000e-01": exponent -1 and, once the point and
    // trailing zeros go, mantissa "5".
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
    std::string text(buf);
    auto ePos = text.find('e');
    int exponent = std::stoi(text.substr(ePos + 1));
    std::string mantissa;
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            mantissa += text[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    // 0.00001 has exponent -5 and becomes "1E-05"; a one-digit mantissa takes no point.
    if (exponent < -4 || exponent >= digits) {
        std::string out = mantissa.substr(0, 1);
        if (mantissa.size() > 1)
            out += "." + mantissa.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    // Below 1 the point comes first, then -exponent-1 zeros: 0.5 -> ".5", 0.05 -> ".05".
    if (exponent < 0)
        return "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    // 53.86803333333334 rounds to mantissa "538680333333333" with exponent 1, so two digits go
    // before the point: "53.8680333333333". A mantissa shorter than the integer part is padded
    // with zeros.
    auto intDigits = static_cast<std::size_t>(exponent + 1);
    if (mantissa.size() <= intDigits)
        return mantissa + std::string(intDigits - mantissa.size(), '0');
    return mantissa.substr(0, intDigits) + "." + mantissa.substr(intDigits);
}

} // namespace

std::string strNumber(double value, Precision precision)
{
    // Single precision first rounds to float, so the digits describe the float value.
    if (precision == Precision::Single)
        value = static_cast<float>(value);
    if (!std::isfinite(value))
        value = 0; // nothing the program builds gets here; never print "inf"
    std::string magnitude = magnitudeText(std::fabs(value), significantDigits(precision));
    // Zero, negative zero included since fabs drops its sign, is always " 0", never "-0".
    if (magnitude == "0")
        return " 0";
    return (value < 0 ? "-" : " ") + magnitude;
}

std::string strNumberTrimmed(double value, Precision precision)
{
    std::string text = strNumber(value, precision);
    return text[0] == ' ' ? text.substr(1) : text;
}

double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t start = i;
    // The sign is only skipped here and applied to the result at the end, so "-.5" gives -0.5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digitsStart = i;
    bool point = false;
    std::size_t mantissaDigits = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // A second point ends the number: "1.2.3" reads as 1.2.
        if (c >= '0' && c <= '9')
            ++mantissaDigits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    // No digit, as in "-", "." or "N5352.082", gives 0.
    if (mantissaDigits == 0)
        return 0;
    std::size_t end = i;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t expDigits = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        // Without exponent digits, "1E" or "2e+" reads as the mantissa alone.
        if (j > expDigits)
            end = j;
    }
    std::string number(text.substr(digitsStart, end - digitsStart));
    // number carries no sign; ".5" becomes "0.5", "5." becomes "5.0" and "5.E3" becomes "5.0E3".
    if (number[0] == '.' || number.find(".E") != std::string::npos || number.find(".e") != std::string::npos
        || number.back() == '.') {
        // from_chars wants a digit on each side of the point.
        auto p = number.find('.');
        if (p == 0)
            number.insert(0, "0");
        p = number.find('.');
        if (p + 1 == number.size() || number[p + 1] == 'E' || number[p + 1] == 'e')
            number.insert(p + 1, "0");
    }
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large: the largest finite value; too small: zero.
        auto e = number.find_first_of("Ee");
        bool negativeExponent = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = negativeExponent ? 0.0 : DBL_MAX;
    }
    return text[start] == '-' ? -value : value;
}

double roundHalfEven(double value)
{
    // The default rounding mode rounds ties to even.
    return std::nearbyint(value);
}

std::optional<std::int16_t> roundHalfEven16(double value)
{
    double r = roundHalfEven(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // returns nothing.
    if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> roundHalfEven32(double value)
{
    double r = roundHalfEven(value);
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

double floorNumber(double value)
{
    return std::floor(value);
}

std::string withLeadingZeros(double value, int digits)
{
    // The magnitude is padded and the sign put in front afterwards: -4 with two digits gives
    // "-04"; 2.5 rounds to 2 and gives "02".
    std::string magnitude = strNumberTrimmed(std::fabs(roundHalfEven(value)));
    if (magnitude.size() < static_cast<std::size_t>(digits))
        magnitude.insert(0, static_cast<std::size_t>(digits) - magnitude.size(), '0');
    return (roundHalfEven(value) < 0 ? "-" : "") + magnitude;
}

std::string withLeadingZeros(std::string_view text, int digits)
{
    return withLeadingZeros(leadingNumber(text), digits);
}

std::string clockStamp(int hour, int minute, int second)
{
    return withLeadingZeros(hour, 2) + withLeadingZeros(minute, 2) + withLeadingZeros(second, 2);
}

std::string left(std::string_view s, long n)
{
    if (n <= 0)
        return "";
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::optional<std::string> mid(std::string_view s, long start, long len)
{
    if (start < 1 || len < 0)
        return std::nullopt;
    // A start just past the end gives "", while one inside the text is in range for substr, which
    // also clamps len to what is left.
    if (static_cast<std::size_t>(start) > s.size())
        return std::string();
    return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
}

std::optional<std::string> mid(std::string_view s, long start)
{
    if (start < 1)
        return std::nullopt;
    if (static_cast<std::size_t>(start) > s.size())
        return std::string();
    return std::string(s.substr(static_cast<std::size_t>(start - 1)));
}

std::optional<long> inStr(long start, std::string_view s, std::string_view t)
{
    if (start < 1)
        return std::nullopt;
    // An empty t is found at start itself, so inStr(1, "ab", "") is 1.
    if (static_cast<std::size_t>(start) > s.size())
        return 0L;
    auto pos = s.find(t, static_cast<std::size_t>(start - 1));
    if (pos == std::string_view::npos)
        return 0L;
    return static_cast<long>(pos) + 1;
}

} // namespace korvane::text
