#pragma once

#include <string>
#include <string_view>

// Dead reckoning of the simulated position: the position moves by course,
// speed and elapsed whole seconds, and the hemisphere letters are respected.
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

// A position field the cycle can use: the letter ('N'/'S' resp. 'E'/'W'),
// then digits with at most one "." and at least one digit, nothing else.
// "N5352.082" yes; "", "X5352.082", "N", "N.", "N53,52", "N5352.082 " no.
bool readableLatitude(std::string_view text);
bool readableLongitude(std::string_view text);

// Splits a field text into letter and field ("" gives {'\0', ""}).
Coordinate splitCoordinate(std::string_view text);
// The letter followed by the field: the form of Text2 and Text3.
std::string joined(const Coordinate& coordinate);

// Whole seconds since the "hhmmss" stamp, within one minute: the clock's
// second minus the stamp's seconds, plus 60 when negative.
//   ("123559", 2) -> 3
int elapsedSeconds(std::string_view lastStamp, int clockSecond);

// Moves a position by `distanceKm` on `course` (1..360 degrees): latitude by cos(course - 1), longitude by sin(course +
// 1) over cos(latitude) x 111.325 km per degree, fields cut (not rounded) to 9 characters. Northward raises N and
// lowers S, eastward raises E and lowers W; crossing the equator or the prime meridian flips the letter and goes on
// from 0; the longitude wraps at 180, the latitude stops at 90.
//   N5352.082 / E01043.120, 30 km/h north for 1 s -> N5352.0864 / E01043.120
Position deadReckoning(const Position& from, double distanceKm, int course);

// A latitude of `degrees` (0 to 90) as its field, ddmm.mmmm cut to 9:
//   53.999999999999 -> "5359.9999"   5.5 -> "0530"   53 -> "5300"
std::string latitudeField(double degrees);
// A longitude of `degrees` (0 to 180) as its field, dddmm.mmm cut to 9:
//   9.99975 -> "00959.985"   10 -> "01000"
std::string longitudeField(double degrees);

} // namespace korvane::nmea
