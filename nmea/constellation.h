#pragma once

#include <optional>
#include <vector>

// A made-up but consistent sky of 32 satellites for the simulated receiver:
// six orbit planes at 55 degrees, twelve-hour orbits, seen from a fixed point
// on a turning earth. It is drawn from the time of day alone, so every
// sentence of a cycle sees the same sky, and it moves slowly: satellites
// rise, set and change strength over minutes, and the sky at 23:59:59 runs
// on into the one at 00:00:00.
namespace korvane::nmea {

struct SatelliteInView {
    int prn = 0; // as NMEA numbers it in its system (GPS 1..32), distinct
    int elevation = 0; // degrees, 0..90
    int azimuth = 0; // degrees, 0..359
    std::optional<int> snr; // dB-Hz, 0..99; none when not tracked
    bool used = false; // in the fix
};

// The satellites in view at `secondsOfDay` (0..86399) when `used` (0..12)
// of them are in the fix, highest first. The `used` highest are used, and
// lower ones fill up the last group of four (at least four in view), as far
// as the sky has them above the horizon; when it has fewer than `used`, the
// lowest used ones are shown at elevation 0.
std::vector<SatelliteInView> satellitesInView(int secondsOfDay, int used);

// The orbits of one satellite system: `count` satellites numbered from
// `firstNumber`, spread over `planes` planes at `inclination` degrees, whose
// nodes are 360/planes degrees apart from `nodeOffset`. Satellite k (from
// 0) flies in plane k % planes, `slotSpacing` degrees behind the one before
// it in that plane, each plane `planePhasing` further on, all `phase`
// degrees on at midnight. Every system goes round twice a day, so every sky
// repeats daily.
struct OrbitShell {
    int firstNumber;
    int count;
    int planes;
    double inclination;
    double slotSpacing;
    double planePhasing;
    double phase;
    double nodeOffset;
};

// The GPS orbits the sky above is drawn from.
inline constexpr OrbitShell gpsShell { 1, 32, 6, 55, 60, 17, 0, 0 };

// The same, for the satellites of `shell`.
std::vector<SatelliteInView> satellitesInView(const OrbitShell& shell, int secondsOfDay, int used);

} // namespace korvane::nmea
