#pragma once

#include <string>
#include <string_view>

#include "receiver/receiver_model.h"

// A position as the sentences and the position fields write it: a hemisphere
// letter and ddmm.mmm… (latitude) or dddmm.mmm… (longitude). Text written
// from degrees is cut to the field's resolution, so it is never read back to
// go on from: the receiver carries its position in degrees.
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

// The signed degrees a coordinate says: ddmm.mmm… or dddmm.mmm… by the
// leading-number rule, negative for 'S' and 'W'.
double latitudeDegrees(const Coordinate& latitude);
double longitudeDegrees(const Coordinate& longitude);
receiver::GeoPosition degreesOf(const Position& position);

// The coordinate for signed degrees, cut (not rounded) to 9 characters, with
// the letter the sign gives; exactly 0 keeps `previousLetter`.
Coordinate latitudeCoordinate(double degrees, char previousLetter);
Coordinate longitudeCoordinate(double degrees, char previousLetter);
// Both, with the letters of `previous` for a coordinate of exactly 0.
Position written(const receiver::GeoPosition& at, const Position& previous);

// A latitude of `degrees` (0 to 90) as its field, ddmm.mmmm cut to 9:
//   53.999999999999 -> "5359.9999"   5.5 -> "0530"   53 -> "5300"
std::string latitudeField(double degrees);
// A longitude of `degrees` (0 to 180) as its field, dddmm.mmm cut to 9:
//   9.99975 -> "00959.985"   10 -> "01000"
std::string longitudeField(double degrees);

} // namespace korvane::nmea
