#pragma once

#include <string>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/dead_reckoning.h"

// The five sentences of the simulated receiver cycle, each built from plain
// values, without checksum. Numbers are written with StrNumber trimmed.
namespace korvane::nmea {

// Fix quality of the GGA for the satellites in use: "2" (D-GPS) for 11 and
// 12, "1" for 3 to 10, "0" (no fix) for 0 to 2.
std::string fixQuality(int satellites);

// $GPVTG,360.0,T,,M,16,N,30,K
// Course and speed (km/h); knots = floor(speed / 1.852).
std::string vtgSentence(int course, int speedKmh);

// What the GGA just built says, for the RMC that repeats it.
struct GgaFix {
    std::string time; // "hhmmss"
    Position position;
    std::string quality; // "0", "1" or "2"
};

// $GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,
// $GPGGA,123519,5352.082,N,01043.120,E,2,11,.5,0,M,3.0,M,7,2
// HDOP in single precision (".5"), altitude in whole metres. For quality "2"
// one random number is drawn for the age of differential data; the station
// number is floor(speed / 12).
std::string ggaSentence(
    const GgaFix& fix, int satellites, float hdop, int altitudeMetres, int speedKmh, RandomSource& random);

// $GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,
// Repeats the GGA's time and position; status "V" when its quality is "0",
// else "A"; date ddmmyy (UTC); magnetic variation and its letter empty.
std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year);

// $GPGSV,1,1,34,1,3,2,1,36,126,90,10,19,66,51,14,28,98,81,75
// Satellites in view 12 + 2 x satellites in use, then four made-up satellites, each: number p
// (random), elevation floor(p / 10 x minute), azimuth floor(p / 10 x second)
// (the clock read anew for each), signal floor(3 x r x p) (random). Single
// precision throughout, as the satellite numbers have always been.
std::string gsvSentence(int satellites, Clock& clock, RandomSource& random);

// $GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5
// Mode "3," for 4 or more satellites, "2," for 3, "1," (no fix) for 2 or
// fewer; the HDOP in all three DOP fields.
std::string gsaSentence(int satellites, float hdop);

} // namespace korvane::nmea
