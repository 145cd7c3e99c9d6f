#pragma once

#include <string>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/dead_reckoning.h"

// The five sentences of the simulated receiver cycle, each built from plain
// values, without checksum. Numbers are written with StrNumber trimmed.
namespace korvane::nmea {

// Course 1..360 from HScroll1's value h: h + 181 below 180, else h - 179.
//   179 -> 360   180 -> 1   0 -> 181   360 -> 181
int courseFromScrollBar(int h);

// Fix quality of the GGA for VScroll2's value v: "2" (D-GPS) for 0 and 1,
// "1" for 2 to 9, "0" (no fix) for 10 to 12.
std::string fixQuality(int v);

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
// v = VScroll2, hdopValue = HScroll2, altitudeValue = VScroll3. For quality
// "2" one random number is drawn for the age of differential data; the
// station number is floor(speed / 12).
std::string ggaSentence(const GgaFix& fix, int v, int hdopValue, int altitudeValue, int speedKmh, RandomSource& random);

// $GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,
// Repeats the GGA's time and position; status "V" when its quality is "0",
// else "A"; date ddmmyy (UTC); magnetic variation and its letter empty.
std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year);

// $GPGSV,1,1,34,1,3,2,1,36,126,90,10,19,66,51,14,28,98,81,75
// Satellites in view 36 - 2v, then four made-up satellites, each: number p
// (random), elevation floor(p / 10 x minute), azimuth floor(p / 10 x second)
// (the clock read anew for each), signal floor(3 x r x p) (random). Single
// precision throughout, as the satellite numbers have always been.
std::string gsvSentence(int v, Clock& clock, RandomSource& random);

// $GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5
// Mode "3," below v = 9, "2," at 9, "1," (no fix) from 10; the HDOP value in
// all three DOP fields.
std::string gsaSentence(int v, int hdopValue);

} // namespace korvane::nmea
