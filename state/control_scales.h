#pragma once

#include <optional>

// What each scroll bar of the window means: the one place where a bar's
// value turns into the value a user thinks in, and back. Every "to bar"
// mapping gives the value the bar would need, which may lie outside its
// range; ScrollBar::set refuses those, so the bar then keeps its place.
namespace korvane::scales {

// Course (HScroll1, 0..360): value + 181 below 180, value - 179 from 180 on,
// so 179 is 360 (north), 180 is 1 and both ends are 181.
int courseFromBar(int value);
// The bar for a course: course + 179 below 181, course - 181 from 181 on.
//   360 -> 179   1 -> 180   180 -> 359   181 -> 0   54.7 -> 233.7
double barFromCourse(double course);

// Speed (VScroll1, 0..250): km/h = 250 - value, so up is faster.
int speedKmhFromBar(int value);
int barFromSpeedKmh(int kmh);

// Satellites in use (VScroll2, 0..12): 12 - value.
int satellitesFromBar(int value);
double barFromSatellites(double satellites);

// HDOP (HScroll2, 0..20): value / 2, in single precision as the sentences
// write it. Back: floor(HDOP x 2), so 1.3 lands on 2 (HDOP 1).
float hdopFromBar(int value);
double barFromHdop(double hdop);

// Altitude (VScroll3, -200..200): metres = -10 x value, so up is higher.
// Back: -floor(metres / 10), so 545.4 m lands on -54.
int altitudeMetresFromBar(int value);
double barFromAltitudeMetres(double metres);

// Port (VScroll4, 1..15, the port field's spin partner): port = 16 - value,
// so the upper arrow raises the number.
int portFromBar(int value);
double barFromPort(double port);

} // namespace korvane::scales
