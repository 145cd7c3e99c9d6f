/*
 * Parses the scenario's two text forms of time and converts between UTC instants and clock
 * readings. Both parsers read through one helper that takes an exact count of decimal digits and
 * fails on any other character or on running past the text. Each parser checks the ranges before
 * converting. readingAt and instantOf turn a second count into a date and time of day and back,
 * using the day-count conversions of civil_date.h, so a date follows from whole-number arithmetic
 * alone.
 */
#include "scenario/scenario_time.h"

#include "base/civil_date.h"

#include <cctype>

namespace korvane::scenario {
namespace {

// The digits of `text` from `at`, exactly `count` of them.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // The length is checked before any character is read, so a text that is too short fails
    // instead of being indexed past its end.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // isdigit needs a value that fits in unsigned char, and a byte above 127 in a signed char
        // would otherwise be negative.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<double> secondsFromStart(std::string_view text)
{
    const std::size_t colon = text.find(':');
    // A colon beyond position 6 would mean more than six hour digits, and six digits keep the
    // value within int. The text must end exactly five characters after the colon, "mm:ss". For
    // example, "100:00:05" has its colon at 3, its second colon at 6 and a length of 9.
    if (colon == std::string_view::npos || colon == 0 || colon > 6 || text.size() != colon + 6
        || text[colon + 3] != ':')
        return std::nullopt;
    const auto hours = digits(text, 0, colon);
    const auto minutes = digits(text, colon + 1, 2);
    const auto seconds = digits(text, colon + 4, 2);
    if (!hours || !minutes || !seconds || *minutes >= 60 || *seconds >= 60)
        return std::nullopt;
    // For example, "123:45:06" gives 123 × 3600 + 45 × 60 + 6 = 445506 seconds.
    return *hours * 3600.0 + *minutes * 60.0 + *seconds;
}

std::optional<std::int64_t> utcInstant(std::string_view text)
{
    // YYYY-MM-DDThh:mm:ssZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':'
        || text[19] != 'Z')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // The day is checked against daysInMonth for that year and month. Years before 1970 are
    // refused.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month < 1 || *month > 12 || *day < 1
        || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return instantOf({ *year, *month, *day, *hour, *minute, *second });
}

ClockReading readingAt(std::int64_t utcSeconds)
{
    // Integer division truncates toward zero, so a negative instant leaves a negative remainder.
    // Adding a day's seconds to the remainder and taking one day off the count floors the division
    // instead. For example, -1 gives days 0 and rest -1, which become days -1 and rest 86399, that
    // is 23:59:59 on the day before.
    std::int64_t days = utcSeconds / 86400;
    std::int64_t rest = utcSeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    return { date.year, date.month, date.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
        static_cast<int>(rest % 60) };
}

std::int64_t instantOf(const ClockReading& r)
{
    // The day count times 86400, plus the time of day. For example, a day count of 1 at 00:00:30
    // gives 86430.
    return daysFromCivil(r.year, r.month, r.day) * 86400 + r.hour * 3600 + r.minute * 60 + r.second;
}

} // namespace korvane::scenario
