#include "nmea/dead_reckoning.h"

#include <cmath>

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

const double pi = 4 * std::atan(1.0);
constexpr double kmPerDegreeOfLatitude = 111.325;
constexpr std::size_t fieldLength = 9;

// An angle in degrees as the cycle uses it: pi x (a / 180).
double radians(double degrees)
{
    return pi * (degrees / 180);
}

bool readable(std::string_view text, char positive, char negative)
{
    if (text.size() < 2 || (text[0] != positive && text[0] != negative))
        return false;
    bool point = false;
    bool digit = false;
    for (char c : text.substr(1)) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Degrees from a field whose first `degreeDigits` characters are the degrees
// and the rest the minutes, both by the leading-number rule.
double fieldDegrees(std::string_view field, int degreeDigits)
{
    return leadingNumber(left(field, degreeDigits)) + leadingNumber(mid(field, degreeDigits + 1).value_or("")) / 60;
}

// The minutes as the position fields carry them: StrNumber with zeros in front so that
// exactly two digits stand before the decimal point ("5.25" -> "05.25",
// ".5" -> "00.5", 7 -> "07"). Minutes below 1E-4, which StrNumber would
// write in exponent form, are written plainly; every digit they have beyond
// the fourth decimal would be cut from the field anyway.
std::string minutesText(double minutes)
{
    std::string text = strNumberTrimmed(minutes);
    if (text.find('E') != std::string::npos)
        text = ".0000";
    auto point = text.find('.');
    std::size_t whole = point == std::string::npos ? text.size() : point;
    if (whole < 2)
        text.insert(0, 2 - whole, '0');
    return text;
}

// The field of a coordinate of `degrees` (not negative): the degrees written
// by StrNumber and padded with zeros in front to `degreeDigits` digits, then
// the minutes text of the fraction StrNumber wrote times 60, all cut to 9
// characters. Padding the written digits (rather than comparing the number
// with 10 and 100) gives the same text for every value from 1 on and keeps
// values below 1 (".5" -> "00" + minutes of .5) and below 1E-4 (exponent
// form) readable near the equator and the prime meridian.
std::string coordinateField(double degrees, int degreeDigits)
{
    std::string t = strNumberTrimmed(degrees);
    std::string whole;
    double fraction = 0;
    if (t.find('E') != std::string::npos) {
        fraction = degrees; // below 1E-4: no whole degree
    } else {
        auto point = t.find('.');
        whole = t.substr(0, point);
        if (point != std::string::npos)
            fraction = leadingNumber(std::string_view(t).substr(point));
    }
    if (whole.size() < static_cast<std::size_t>(degreeDigits))
        whole.insert(0, static_cast<std::size_t>(degreeDigits) - whole.size(), '0');
    return left(whole + minutesText(fraction * 60), fieldLength);
}

} // namespace

bool readableLatitude(std::string_view text)
{
    return readable(text, 'N', 'S');
}
bool readableLongitude(std::string_view text)
{
    return readable(text, 'E', 'W');
}

Coordinate splitCoordinate(std::string_view text)
{
    if (text.empty())
        return { '\0', "" };
    return { text[0], std::string(text.substr(1)) };
}

std::string joined(const Coordinate& coordinate)
{
    std::string out;
    if (coordinate.hemisphere != '\0')
        out += coordinate.hemisphere;
    return out + coordinate.field;
}

int elapsedSeconds(std::string_view lastStamp, int clockSecond)
{
    int elapsed = clockSecond - static_cast<int>(leadingNumber(mid(lastStamp, 5, 2).value_or("")));
    if (elapsed < 0)
        elapsed += 60;
    return elapsed;
}

std::string latitudeField(double degrees)
{
    return coordinateField(degrees, 2);
}
std::string longitudeField(double degrees)
{
    return coordinateField(degrees, 3);
}

Position deadReckoning(const Position& from, double distanceKm, int course)
{
    const bool south = from.latitude.hemisphere == 'S';
    const bool west = from.longitude.hemisphere == 'W';
    const double latitude = fieldDegrees(from.latitude.field, 2);
    const double longitude = fieldDegrees(from.longitude.field, 3);

    const double kmPerDegreeOfLongitude = std::cos(radians(latitude)) * kmPerDegreeOfLatitude;
    // Signed: north and east positive. For N and E this is the plain sum.
    double newLatitude
        = (south ? -latitude : latitude) + distanceKm * (1 / kmPerDegreeOfLatitude) * std::cos(radians(course - 1));
    double newLongitude
        = (west ? -longitude : longitude) + distanceKm * (1 / kmPerDegreeOfLongitude) * std::sin(radians(course + 1));

    // At a pole a degree of longitude has no length: the longitude stays.
    if (latitude >= 90 || !std::isfinite(newLongitude))
        newLongitude = west ? -longitude : longitude;
    if (newLatitude > 90)
        newLatitude = 90;
    else if (newLatitude < -90)
        newLatitude = -90;
    if (newLongitude > 180 || newLongitude < -180) {
        newLongitude = std::fmod(newLongitude + 180, 360);
        if (newLongitude < 0)
            newLongitude += 360;
        newLongitude -= 180;
    }

    Position to;
    to.latitude.hemisphere = newLatitude > 0 ? 'N' : newLatitude < 0 ? 'S' : from.latitude.hemisphere;
    to.longitude.hemisphere = newLongitude > 0 ? 'E' : newLongitude < 0 ? 'W' : from.longitude.hemisphere;
    to.latitude.field = latitudeField(std::fabs(newLatitude));
    to.longitude.field = longitudeField(std::fabs(newLongitude));
    return to;
}

} // namespace korvane::nmea
