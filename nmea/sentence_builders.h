#pragma once

#include <string>
#include <vector>

#include "base/random_source.h"
#include "nmea/constellation.h"
#include "nmea/coordinate_text.h"
#include "receiver/receiver_model.h"

// The five sentences of the simulated receiver cycle, each built from plain
// values, without checksum. Numbers are written with StrNumber trimmed unless
// said otherwise.
namespace korvane::nmea {

// Fix quality of the GGA: "2" for D-GPS, "1" for a fix, "0" for none.
std::string fixQuality(receiver::FixState fix);

// Speed in knots with one decimal, rounded half to even: 100 km/h -> "54.0",
// 30 -> "16.2", 0 -> "0.0".
std::string knotsText(int speedKmh);

// $GPVTG,360.0,T,,M,16.2,N,30,K
// Course (whole degrees) and speed (whole km/h).
std::string vtgSentence(int course, int speedKmh);

// What the GGA just built says, for the sentences after it in the cycle.
struct GgaFix {
    std::string time; // "hhmmss"
    Position position; // the fields as written, ddmm.mmmm / dddmm.mmmm
    receiver::FixState fix = receiver::FixState::None; // written as its quality
};

// $GPGGA,123519,5352.0820,N,01043.1200,E,1,04,.5,0,M,3.0,M,,
// $GPGGA,123519,5352.0820,N,01043.1200,E,2,11,.5,0,M,3.0,M,7,2
// HDOP in single precision (".5"), altitude in whole metres. For D-GPS
// (quality "2") one random number is drawn for the age of differential data; the station
// number is floor(speed / 12).
std::string ggaSentence(
    const GgaFix& fix, int satellites, float hdop, int altitudeMetres, int speedKmh, RandomSource& random);

// $GPRMC,123519,A,5352.0820,N,01043.1200,E,16.2,360.0,101004,,
// Repeats the GGA's time and position; status "V" without a fix, else "A"; knots as in the VTG; date ddmmyy; magnetic
// variation empty.
std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year);

// $GPGSV,2,1,08,07,79,048,55,30,61,204,49,...
// The satellites in view, four to a message, as many messages as needed
// ("n of m"); every message carries the count in view. Numbers are written
// with leading zeros (PRN and elevation two digits, azimuth three, signal
// two); an untracked satellite's signal field is empty.
std::vector<std::string> gsvSentences(const std::vector<SatelliteInView>& inView);

// $GPGSA,A,3,07,30,05,13,,,,,,,,,.9,.5,.8
// Mode "3," for 4 or more satellites, "2," for 3, "1," (no fix) for 2 or
// fewer. The used satellites of `inView` in the twelve slots (none without a
// fix), then PDOP, HDOP and VDOP: VDOP = 1.6 x HDOP and PDOP the square root
// of HDOP² + VDOP², both to one decimal.
std::string gsaSentence(int satellites, const std::vector<SatelliteInView>& inView, float hdop);

} // namespace korvane::nmea
