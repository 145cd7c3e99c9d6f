#include "nmea/coordinate_text.h"

#include <cmath>

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

constexpr std::size_t fieldLength = 9;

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

std::string latitudeField(double degrees)
{
    return coordinateField(degrees, 2);
}
std::string longitudeField(double degrees)
{
    return coordinateField(degrees, 3);
}

double latitudeDegrees(const Coordinate& latitude)
{
    const double degrees = fieldDegrees(latitude.field, 2);
    return latitude.hemisphere == 'S' ? -degrees : degrees;
}

double longitudeDegrees(const Coordinate& longitude)
{
    const double degrees = fieldDegrees(longitude.field, 3);
    return longitude.hemisphere == 'W' ? -degrees : degrees;
}

receiver::GeoPosition degreesOf(const Position& position)
{
    return { latitudeDegrees(position.latitude), longitudeDegrees(position.longitude) };
}

Coordinate latitudeCoordinate(double degrees, char previousLetter)
{
    return { degrees > 0 ? 'N' : degrees < 0 ? 'S' : previousLetter, latitudeField(std::fabs(degrees)) };
}

Coordinate longitudeCoordinate(double degrees, char previousLetter)
{
    return { degrees > 0 ? 'E' : degrees < 0 ? 'W' : previousLetter, longitudeField(std::fabs(degrees)) };
}

Position written(const receiver::GeoPosition& at, const Position& previous)
{
    return { latitudeCoordinate(at.latitude, previous.latitude.hemisphere),
        longitudeCoordinate(at.longitude, previous.longitude.hemisphere) };
}

} // namespace korvane::nmea
