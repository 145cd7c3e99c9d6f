#pragma once

#include <string>
#include <string_view>

// Dead reckoning of the simulated position: the position moves by course,
// speed and elapsed whole seconds, and the hemisphere letters are respected.
// The position fields show it cut to their resolution; the cycle carries
// the exact degrees so that slow and long runs keep their course and speed.
namespace korvane::nmea {

// One coordinate as the position fields hold it: a hemisphere letter and the
// field text after it. "N5352.082" -> {'N', "5352.082"}.
struct Coordinate {
    char hemisphere = 'N';
    std::string field;

    bool operator==(const Coordinate&) const = default;
};

struct Position {
    Coordinate latitude; // ddmm.mmm…, 'N' or 'S'
    Coordinate longitude; // dddmm.mmm…, 'E' or 'W'

    bool operator==(const Position&) const = default;
};

// Splits a field text into letter and field ("" gives {'\0', ""}).
Coordinate splitCoordinate(std::string_view text);
// The letter followed by the field: the form of Text2 and Text3.
std::string joined(const Coordinate& coordinate);

// Whole seconds since the "hhmmss" stamp, within one minute: the clock's
// second minus the stamp's seconds, plus 60 when negative.
//   ("123559", 2) -> 3
int elapsedSeconds(std::string_view lastStamp, int clockSecond);

// A position in signed degrees, north and east positive, unrounded: what
// the cycle carries from one GGA to the next.
struct Degrees {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Degrees&) const = default;
};

// The degrees a position's fields say: ddmm.mmm… and dddmm.mmm… by the
// leading-number rule, negative for 'S' and 'W'.
Degrees degreesOf(const Position& position);

// Moves by `distanceKm` on `course` (degrees, 0 or 360 north, 90 east): the
// latitude by distance x cos(course) / 111.325 km, the longitude by distance
// x sin(course) over 111.325 km x cos(latitude) per degree, taken at the
// middle latitude of the step. The latitude stops at the poles, where the
// longitude stays; the longitude wraps at 180.
Degrees moved(const Degrees& from, double distanceKm, double course);

// The fields for a position, cut (not rounded) to 9 characters, with the
// letter its sign gives; exactly 0 keeps the letter of `previous`.
Position written(const Degrees& at, const Position& previous);

// written(moved(degreesOf(from), distanceKm, course), from).
//   N5352.082 / E01043.120, 30 km/h north for 1 s -> N5352.0864 / E01043.120
Position deadReckoning(const Position& from, double distanceKm, double course);

// A latitude of `degrees` (0 to 90) as its field, ddmm.mmmm cut to 9:
//   53.999999999999 -> "5359.9999"   5.5 -> "0530"   53 -> "5300"
std::string latitudeField(double degrees);
// A longitude of `degrees` (0 to 180) as its field, dddmm.mmm cut to 9:
//   9.99975 -> "00959.985"   10 -> "01000"
std::string longitudeField(double degrees);

} // namespace korvane::nmea
