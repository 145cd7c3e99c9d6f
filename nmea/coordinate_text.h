#pragma once

#include <string>
#include <string_view>

#include "receiver/receiver_model.h"

// A position as the sentences and the position fields write it: a hemisphere
// letter and ddmm.mmmm (latitude) or dddmm.mmmm (longitude). Text written
// from degrees is rounded to the field's resolution, so it is never read back
// to go on from: the receiver carries its position in degrees. Text typed by
// a user may have fewer digits and is read as typed.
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

// The coordinate for signed degrees, in the full form rounded to 0.0001',
// with the letter the sign gives; exactly 0 keeps `previousLetter`.
Coordinate latitudeCoordinate(double degrees, char previousLetter);
Coordinate longitudeCoordinate(double degrees, char previousLetter);
// Both, with the letters of `previous` for a coordinate of exactly 0.
Position written(const receiver::GeoPosition& at, const Position& previous);

// A latitude of `degrees` (0 to 90) as its field, ddmm.mmmm rounded:
//   53.999999999999 -> "5400.0000"   5.5 -> "0530.0000"   90 -> "9000.0000"
std::string latitudeField(double degrees);
// A longitude of `degrees` (0 to 180) as its field, dddmm.mmmm rounded:
//   9.99975 -> "00959.9850"   10 -> "01000.0000"   180 -> "18000.0000"
std::string longitudeField(double degrees);

} // namespace korvane::nmea
