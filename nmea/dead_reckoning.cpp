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

Degrees degreesOf(const Position& position)
{
    const double latitude = fieldDegrees(position.latitude.field, 2);
    const double longitude = fieldDegrees(position.longitude.field, 3);
    return { position.latitude.hemisphere == 'S' ? -latitude : latitude,
        position.longitude.hemisphere == 'W' ? -longitude : longitude };
}

Degrees moved(const Degrees& from, double distanceKm, double course)
{
    // Due east or west has no northward part, not the 1E-16 of cos(90°) that
    // would flip the letter of a latitude of exactly 0.
    auto exact = [](double x) { return std::fabs(x) < 1e-12 ? 0.0 : x; };
    const double northKm = distanceKm * exact(std::cos(radians(course)));
    const double eastKm = distanceKm * exact(std::sin(radians(course)));
    double latitude = from.latitude + northKm / kmPerDegreeOfLatitude;
    if (latitude > 90)
        latitude = 90;
    else if (latitude < -90)
        latitude = -90;

    // A degree of longitude is shortest near the pole: take its length at the
    // middle of the step. At a pole it has no length and the longitude stays.
    const double kmPerDegreeOfLongitude = std::cos(radians((from.latitude + latitude) / 2)) * kmPerDegreeOfLatitude;
    double longitude = from.longitude;
    if (std::fabs(from.latitude) < 90 && std::fabs(latitude) < 90 && kmPerDegreeOfLongitude > 0)
        longitude += eastKm / kmPerDegreeOfLongitude;
    if (!std::isfinite(longitude))
        longitude = from.longitude;
    if (longitude > 180 || longitude < -180) {
        longitude = std::fmod(longitude + 180, 360);
        if (longitude < 0)
            longitude += 360;
        longitude -= 180;
    }
    return { latitude, longitude };
}

Position written(const Degrees& at, const Position& previous)
{
    Position to;
    to.latitude.hemisphere = at.latitude > 0 ? 'N' : at.latitude < 0 ? 'S' : previous.latitude.hemisphere;
    to.longitude.hemisphere = at.longitude > 0 ? 'E' : at.longitude < 0 ? 'W' : previous.longitude.hemisphere;
    to.latitude.field = latitudeField(std::fabs(at.latitude));
    to.longitude.field = longitudeField(std::fabs(at.longitude));
    return to;
}

Position deadReckoning(const Position& from, double distanceKm, double course)
{
    return written(moved(degreesOf(from), distanceKm, course), from);
}

} // namespace korvane::nmea
