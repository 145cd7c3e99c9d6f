#pragma once

#include <optional>
#include <string>
#include <string_view>

// What one sentence says, read without touching the window. GGA, VTG and RMC
// from any two-letter talker ("$GPGGA", "$GNRMC", ...) are read; every other
// line reads as SentenceKind::Other with nothing in it.
//
// The sentence is taken apart by character positions counted from the end of
// known fields, not split at every comma, so a field of unexpected width
// shifts what follows. A step that cannot be carried out (a text position
// before the start, a negative length, a number too large) leaves its value
// empty: "" for a text, 0 for a number.
namespace korvane::nmea {

enum class SentenceKind { Other, Gga, Vtg, Rmc };

// A position as the sentence writes it: the field texts and their one-letter
// hemispheres ("5352.082" and "N").
struct PositionReading {
    std::string latitude, latitudeHemisphere;
    std::string longitude, longitudeHemisphere;
};

// The fix of a GGA.
struct FixReading {
    std::string time; // "12:35:19"; "" when the time field is empty
    double quality = 0;
    std::string satellites; // the two characters after the quality, "04"
    double hdop = 0;
    double altitude = 0;
    std::string altitudeUnit;
};

// Speed and course of a VTG or RMC.
struct MotionReading {
    double speedKmh = 0;
    double course = 0;
};

struct Reading {
    SentenceKind kind = SentenceKind::Other;
    std::optional<PositionReading> position; // GGA, RMC
    std::optional<FixReading> fix; // GGA
    std::optional<MotionReading> motion; // VTG, RMC
};

// $GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D
//   -> Gga, position 5352.082 N 01043.120 E, fix 12:35:19 quality 1 "04" .5 0 M
// $GPVTG,054.7,T,034.4,M,005.5,N,,K -> Vtg, 10 km/h (from the knots), 54.7
// $GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,
//   -> Rmc, position as above, 30 km/h (16 knots, whole km/h), 360
Reading parse(std::string_view sentence);

} // namespace korvane::nmea
