/*
 * Converts each scroll bar's value to the quantity it shows, and back, as plain arithmetic with no
 * range check. All but the speed mapping return doubles on the way to the bar, so a caller can
 * round them or refuse them.
 */
#include "state/control_scales.h"

#include <cmath>

namespace korvane::scales {

int courseFromBar(int value)
{
    return value < 180 ? value + 181 : value - 179;
}
double barFromCourse(double course)
{
    return course < 181 ? course + 179 : course - 181;
}

int speedKmhFromBar(int value)
{
    return 250 - value;
}
int barFromSpeedKmh(int kmh)
{
    return 250 - kmh;
}

int satellitesFromBar(int value)
{
    return 12 - value;
}
double barFromSatellites(double satellites)
{
    return 12 - satellites;
}

float hdopFromBar(int value)
{
    return static_cast<float>(value) / 2.0f;
}
double barFromHdop(double hdop)
{
    return std::floor(hdop * 2);
}

int altitudeMetresFromBar(int value)
{
    return -1 * (value * 10);
}
double barFromAltitudeMetres(double metres)
{
    // floor rounds toward minus infinity before the sign flips: -12 m gives floor(-1.2) = -2, so
    // bar 2, which shows -20 m.
    return -1 * std::floor(metres / 10);
}

int portFromBar(int value)
{
    return 16 - value;
}
double barFromPort(double port)
{
    return 16 - port;
}

} // namespace korvane::scales
