#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/random_source.h"
#include "nmea/constellation.h"
#include "nmea/coordinate_text.h"
#include "receiver/receiver_model.h"

// The sentences of the simulated receiver's cycle, each built from plain
// values, without checksum. Numbers are written with StrNumber trimmed unless
// said otherwise.
namespace korvane::nmea {

// What a sentence carries beside its values: its talker, and the indicators
// later NMEA versions added at the end of some sentences. An empty
// indicator writes no field, so the defaults give the classic GPS sentences.
struct Marks {
    std::string talker = "GP";
    std::string mode; // from NMEA 2.3: "A" a fix, "D" D-GPS, "N" none, "S" simulated
    std::string navStatus; // from NMEA 4.1 (RMC, GNS): "S" safe, "V" not valid
    bool simulatedQuality = false; // a GGA with a fix says quality 8
};

// The mode indicator of a fix: "N" without one, else "S" when the stream is
// marked simulated, "D" for D-GPS and "A" for a plain fix.
std::string modeIndicator(receiver::FixState fix, bool simulated);

// The GGA's age of differential data and station number; both empty
// without D-GPS.
struct Differential {
    std::string age, station;
};
// For D-GPS one random number is drawn for the age (whole seconds, 0..9);
// the station number is floor(speed / 12).
Differential differentialFor(receiver::FixState fix, int speedKmh, RandomSource& random);

// Fix quality of the GGA: "2" for D-GPS, "1" for a fix, "0" for none.
std::string fixQuality(receiver::FixState fix);

// Speed in knots with one decimal, rounded half to even: 100 km/h -> "54.0",
// 30 -> "16.2", 0 -> "0.0".
std::string knotsText(int speedKmh);

// $GPVTG,360.0,T,,M,16.2,N,30,K
// Course (whole degrees) and speed (whole km/h).
// With a mode: $GNVTG,360.0,T,,M,16.2,N,30,K,A
std::string vtgSentence(int course, int speedKmh, const Marks& marks = {});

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
// The same with the differential fields given; a fix marked simulated is
// quality 8: $GNGGA,123519,5352.0820,N,01043.1200,E,8,04,.5,0,M,3.0,M,,
std::string ggaSentence(const GgaFix& fix, int satellites, float hdop, int altitudeMetres,
    const Differential& differential, const Marks& marks);

// $GPRMC,123519,A,5352.0820,N,01043.1200,E,16.2,360.0,101004,,
// Repeats the GGA's time and position; status "V" without a fix, else "A"; knots as in the VTG; date ddmmyy; magnetic
// variation empty.
// With a mode and a navigational status:
// $GNRMC,123519,A,5352.0820,N,01043.1200,E,16.2,360.0,101004,,,A,S
std::string rmcSentence(
    const GgaFix& fix, int course, int speedKmh, int day, int month, int year, const Marks& marks = {});

// $GPGSV,2,1,08,07,79,048,55,30,61,204,49,...
// The satellites in view, four to a message, as many messages as needed
// ("n of m"); every message carries the count in view. Numbers are written
// with leading zeros (PRN and elevation two digits, azimuth three, signal
// two); an untracked satellite's signal field is empty.
// With a signal ID (NMEA 4.10) after the last satellite of each message:
// $GLGSV,1,1,04,71,62,123,48,...,1
std::vector<std::string> gsvSentences(const std::vector<SatelliteInView>& inView, const std::string& talker = "GP",
    std::optional<int> signal = std::nullopt);

// $GPGSA,A,3,07,30,05,13,,,,,,,,,.9,.5,.8
// Mode "3," for 4 or more satellites, "2," for 3, "1," (no fix) for 2 or
// fewer. The used satellites of `inView` in the twelve slots (none without a
// fix), then PDOP, HDOP and VDOP: VDOP = 1.6 x HDOP and PDOP the square root
// of HDOP² + VDOP², both to one decimal.
// With a system ID (NMEA 4.11) after the VDOP: $GNGSA,A,3,71,84,,,,,,,,,,,.9,.5,.8,2
std::string gsaSentence(int satellites, const std::vector<SatelliteInView>& inView, float hdop,
    const std::string& talker = "GP", std::optional<int> system = std::nullopt);

// $GPGLL,5352.0820,N,01043.1200,E,123519,A
// The GGA's position and time, status "A" with a fix, else "V"; with a mode
// after it when the marks have one.
std::string gllSentence(const GgaFix& fix, const Marks& marks = {});

// $GPZDA,123519,10,10,2004,,
// The GGA's time and its date; the local zone's hours and minutes empty.
std::string zdaSentence(const std::string& time, int day, int month, int year, const std::string& talker = "GP");

// $GNGNS,123519,5352.0820,N,01043.1200,E,AANN,04,.5,0,3.0,,,S
// The GGA's fix with one mode letter per satellite system (GPS, GLONASS,
// Galileo, BeiDou; one letter for GPS alone), satellites in use, HDOP,
// altitude, geoid separation, the differential fields and, when the marks
// have one, the navigational status.
std::string gnsSentence(const GgaFix& fix, const std::string& modes, int satellites, float hdop, int altitudeMetres,
    const Differential& differential, const Marks& marks = {});

// $GPHDT,360.0,T
// The course over ground given as the heading: the simulated vessel
// points where it goes.
std::string hdtSentence(int course, const std::string& talker = "GP");

} // namespace korvane::nmea
