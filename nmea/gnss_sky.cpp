#include "nmea/gnss_sky.h"

#include <algorithm>
#include <array>

namespace korvane::nmea {
namespace {

struct System {
    SatelliteSystem system;
    OrbitShell shell;
    NumberRange range;
    const char* talker;
    int id;
    int signal;
};

// Made-up but plausible: each system's planes, inclination and numbers are
// its own, and its phases differ, so no two systems show the same picture.
// GLONASS flies three planes at 64.8 degrees (numbers 65-88), Galileo three
// at 56 (1-24), BeiDou's medium orbits three at 55 (19-42).
constexpr std::array<System, 4> systems { {
    { SatelliteSystem::Gps, gpsShell, { 1, 32 }, "GP", 1, 1 },
    { SatelliteSystem::Glonass, { 65, 24, 3, 64.8, 45, 15, 20, 10 }, { 65, 96 }, "GL", 2, 1 },
    { SatelliteSystem::Galileo, { 1, 24, 3, 56, 45, 15, 70, 40 }, { 1, 36 }, "GA", 3, 7 },
    { SatelliteSystem::BeiDou, { 19, 24, 3, 55, 45, 15, 130, 80 }, { 1, 63 }, "GB", 4, 1 },
} };

const System& of(SatelliteSystem system)
{
    return systems[static_cast<std::size_t>(system)];
}

} // namespace

std::vector<SystemSky> skyOfEverySystem(int secondsOfDay, int used)
{
    used = std::clamp(used, 0, 12);
    std::vector<SystemSky> out;
    const int count = static_cast<int>(systems.size());
    for (int k = 0; k < count; ++k) {
        const int share = used / count + (k < used % count ? 1 : 0);
        out.push_back({ systems[static_cast<std::size_t>(k)].system,
            satellitesInView(systems[static_cast<std::size_t>(k)].shell, secondsOfDay, share) });
    }
    return out;
}

NumberRange numberRange(SatelliteSystem system)
{
    return of(system).range;
}

std::string systemTalker(SatelliteSystem system)
{
    return of(system).talker;
}

int systemId(SatelliteSystem system)
{
    return of(system).id;
}

int signalId(SatelliteSystem system)
{
    return of(system).signal;
}

} // namespace korvane::nmea
