/*
 * Checks a typed latitude or longitude and returns it as the cycle writes it: outer blanks and
 * tabs are trimmed, the hemisphere letter is upper-cased, and the digits and single point are kept
 * as typed. Both public functions share one checker that differs only in its two accepted letters.
 */
#include "nmea/position_entry.h"

namespace korvane::nmea {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::optional<std::string> readable(std::string_view entry, char positive, char negative)
{
    while (!entry.empty() && isBlank(entry.front()))
        entry.remove_prefix(1);
    while (!entry.empty() && isBlank(entry.back()))
        entry.remove_suffix(1);
    // Two characters are the fewest that can hold a letter and a digit, so "N" fails here and "N."
    // fails later for lacking a digit.
    if (entry.size() < 2)
        return std::nullopt;
    char letter = entry[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter != positive && letter != negative)
        return std::nullopt;
    bool point = false;
    bool digit = false;
    for (char c : entry.substr(1)) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    return letter + std::string(entry.substr(1));
}

} // namespace

std::optional<std::string> readableLatitude(std::string_view entry)
{
    return readable(entry, 'N', 'S');
}

std::optional<std::string> readableLongitude(std::string_view entry)
{
    return readable(entry, 'E', 'W');
}

} // namespace korvane::nmea
