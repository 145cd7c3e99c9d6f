#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/output_form.h"
#include "nmea/sentence_builders.h"

namespace korvane::nmea {

// What every sentence of one cycle repeats: the GGA's fix, course, speed,
// satellites in use, HDOP, altitude, the date of the fix and the time of
// day the sky is drawn for.
struct CycleFix {
    GgaFix gga;
    int course = 0; // whole degrees
    int speedKmh = 0;
    int satellites = 0;
    float hdop = 0;
    int altitude = 0; // whole metres
    ClockReading date;
    int secondsOfDay = 0;
};

// The sentences of one cycle in `form`, in its order, without checksums. The
// classic form gives one GPS sky, NMEA 4.11 a sky of four systems: a GSV
// named stands for every system's messages, a GSA for one GNGSA per system
// in use (GPS alone when none is). D-GPS draws one random number for the age
// of its corrections, unless the fix is marked simulated.
std::vector<std::string> cycleSentences(const CycleFix& cycle, const OutputForm& form, RandomSource& random);

} // namespace korvane::nmea
