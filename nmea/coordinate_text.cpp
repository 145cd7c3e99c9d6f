#include "nmea/coordinate_text.h"

#include <cmath>
#include <cstdio>

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

// Degrees from a field whose first `degreeDigits` characters are the degrees
// and the rest the minutes, both by the leading-number rule.
double fieldDegrees(std::string_view field, int degreeDigits)
{
    return leadingNumber(left(field, degreeDigits)) + leadingNumber(mid(field, degreeDigits + 1).value_or("")) / 60;
}

// The field of a coordinate of `degrees` (not negative): `degreeDigits`
// digits of degrees, two of minutes, a point and four decimals, rounded to
// the nearest ten-thousandth of a minute. Every decoder reads this form; a
// point missing at whole minutes or a shorter longitude is refused or read
// coarser by some. Rounding carries into the minutes and the degrees, so
// 53° 59.99995' is "5400.0000".
std::string coordinateField(double degrees, int degreeDigits)
{
    constexpr long long unitsPerDegree = 60 * 10000;
    // The product carries the binary noise of the degrees (a typed 59.99995'
    // comes out a hair below the half); settle it at a hundredth of the last
    // digit before rounding, so a half rounds up as written.
    const double units = std::round(degrees * unitsPerDegree * 100) / 100;
    const long long rounded = std::llround(units);
    const long long whole = rounded / unitsPerDegree;
    const long long rest = rounded % unitsPerDegree;
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld%02lld.%04lld", degreeDigits, whole, rest / 10000, rest % 10000);
    return text;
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
