#include "nmea/constellation.h"

#include <algorithm>
#include <cmath>

namespace korvane::nmea {
namespace {

constexpr double orbitSeconds = 43200; // two orbits a day: the sky repeats daily
constexpr double daySeconds = 86400;
constexpr double observerLatitude = 50; // a fixed place: the sky is not a map

const double pi = std::acos(-1.0);

double radians(double degrees)
{
    return degrees * pi / 180;
}
double degrees(double radians)
{
    return radians * 180 / pi;
}

struct Vector {
    double x, y, z;
};

double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Direction of the satellite k (from 0) of `shell` at time t, from the
// earth's centre, in a frame that does not turn with the earth.
Vector satelliteDirection(const OrbitShell& shell, int k, double t)
{
    const int plane = k % shell.planes;
    const int slot = k / shell.planes;
    const double node = radians(plane * (360.0 / shell.planes) + shell.nodeOffset);
    const double anomaly
        = radians(360.0 * t / orbitSeconds + slot * shell.slotSpacing + plane * shell.planePhasing + shell.phase);
    const double i = radians(shell.inclination);
    return { std::cos(node) * std::cos(anomaly) - std::sin(node) * std::sin(anomaly) * std::cos(i),
        std::sin(node) * std::cos(anomaly) + std::cos(node) * std::sin(anomaly) * std::cos(i),
        std::sin(anomaly) * std::sin(i) };
}

struct Sky {
    int prn;
    int index; // in its shell, from 0: what the signal breathes with
    double elevation; // may be below 0
    double azimuth; // 0 up to 360
};

Sky skyPosition(const OrbitShell& shell, int k, double t)
{
    const double latitude = radians(observerLatitude);
    const double longitude = 2 * pi * t / daySeconds; // the earth turns under the orbits
    const Vector up { std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
        std::sin(latitude) };
    const Vector north { -std::sin(latitude) * std::cos(longitude), -std::sin(latitude) * std::sin(longitude),
        std::cos(latitude) };
    const Vector east { -std::sin(longitude), std::cos(longitude), 0 };
    const Vector d = satelliteDirection(shell, k, t);
    const double elevation = degrees(std::asin(std::clamp(dot(d, up), -1.0, 1.0)));
    double azimuth = degrees(std::atan2(dot(d, east), dot(d, north)));
    if (azimuth < 0)
        azimuth += 360;
    return { shell.firstNumber + k, k, elevation, azimuth };
}

// Stronger high up, breathing a few dB over minutes; weaker when tracked but
// not used; none low down when not used.
std::optional<int> signalStrength(const Sky& s, bool used, double t)
{
    const double breathing = 4 * std::sin(2 * pi * t / 600 + s.index + 1);
    double snr = 0;
    if (used)
        snr = 30 + std::max(s.elevation, 0.0) / 3 + breathing;
    else if (s.elevation >= 10)
        snr = 15 + s.elevation / 4 + breathing;
    else
        return std::nullopt;
    return std::clamp(static_cast<int>(std::floor(snr)), 0, 99);
}

} // namespace

std::vector<SatelliteInView> satellitesInView(int secondsOfDay, int used)
{
    return satellitesInView(gpsShell, secondsOfDay, used);
}

std::vector<SatelliteInView> satellitesInView(const OrbitShell& shell, int secondsOfDay, int used)
{
    used = std::clamp(used, 0, 12);
    const double t = secondsOfDay;
    std::vector<Sky> sky;
    for (int k = 0; k < shell.count; ++k)
        sky.push_back(skyPosition(shell, k, t));
    std::sort(sky.begin(), sky.end(), [](const Sky& a, const Sky& b) { return a.elevation > b.elevation; });

    const int aboveHorizon
        = static_cast<int>(std::count_if(sky.begin(), sky.end(), [](const Sky& s) { return s.elevation >= 0; }));
    // Lower satellites fill up the last GSV message (four to one), so that
    // the line carries no message more than the used ones need.
    const int filled = std::max(4, (used + 3) / 4 * 4);
    const int inView = std::max(used, std::min(aboveHorizon, filled));

    std::vector<SatelliteInView> out;
    for (int k = 0; k < inView; ++k) {
        const Sky& s = sky[static_cast<std::size_t>(k)];
        SatelliteInView v;
        v.prn = s.prn;
        v.elevation = std::clamp(static_cast<int>(std::floor(s.elevation)), 0, 90);
        v.azimuth = static_cast<int>(std::floor(s.azimuth)) % 360;
        v.used = k < used;
        v.snr = signalStrength(s, v.used, t);
        out.push_back(v);
    }
    return out;
}

} // namespace korvane::nmea
