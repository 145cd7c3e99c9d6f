#pragma once

#include <string>
#include <vector>

#include "nmea/constellation.h"

// The sky of a receiver that tracks four satellite systems, each drawn from
// the same time-of-day model as the GPS sky, with the satellites in the fix
// spread over the systems.
namespace korvane::nmea {

enum class SatelliteSystem { Gps, Glonass, Galileo, BeiDou };

struct SystemSky {
    SatelliteSystem system;
    std::vector<SatelliteInView> satellites; // highest first
};

// GPS, GLONASS, Galileo and BeiDou at `secondsOfDay` when `used` (0..12)
// satellites are in the fix: they are dealt out in turn, the highest of each
// system first, so each system holds a quarter of them, the earlier systems
// one more where `used` does not divide. Each system shows its used ones
// and fills up its GSV message with lower ones, as the GPS sky does.
std::vector<SystemSky> skyOfEverySystem(int secondsOfDay, int used);

// The numbers NMEA gives each system's satellites: GPS 1-32, GLONASS 65-96,
// Galileo 1-36, BeiDou 1-63.
struct NumberRange {
    int first, last;
};
NumberRange numberRange(SatelliteSystem system);

// The talker of a system's own GSV: GP, GL, GA, GB.
std::string systemTalker(SatelliteSystem system);
// The system ID of NMEA 4.11's GSA: GPS 1, GLONASS 2, Galileo 3, BeiDou 4.
int systemId(SatelliteSystem system);
// The signal ID of NMEA 4.10's GSV for the one signal each system is
// tracked on: GPS L1 C/A 1, GLONASS L1 OF 1, Galileo E1 7, BeiDou B1I 1.
int signalId(SatelliteSystem system);

} // namespace korvane::nmea
