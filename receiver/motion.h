#pragma once

#include "receiver/receiver_model.h"

// Dead reckoning: the receiver moves on its course at its speed. The position
// is carried in unrounded degrees, so slow and long runs keep their course
// and speed whatever a sentence's resolution cuts off.
namespace korvane::receiver {

// Where a step ends and the course the receiver holds there.
struct Track {
    GeoPosition position;
    double courseDegrees = 360;

    bool operator==(const Track&) const = default;
};

// Moves by `distanceKm` on `course` (degrees, 0 or 360 north, 90 east): the
// latitude by distance x cos(course) / 111.325 km, the longitude by distance
// x sin(course) over 111.325 km x cos(latitude) per degree, taken at the
// middle latitude of the step. The longitude wraps at 180.
//
// A step over a pole goes on down the other side, as a track over the pole
// does: the latitude turns back by what went beyond 90, the longitude moves
// by 180 and the course turns by 180 (north 360 becomes south 180, 1 becomes
// 181, 270 becomes 90).
Track travelled(const GeoPosition& from, double distanceKm, double course);
// The position alone.
GeoPosition moved(const GeoPosition& from, double distanceKm, double course);

// A longitude brought into -180..180 (190 -> -170), and a latitude held
// within -90..90: what a typed position beyond them means on the globe. A
// longitude too large to be a number at all is 0.
double wrappedLongitude(double longitude);
double limitedLatitude(double latitude);

// The course after passing over a pole: 360 -> 180, 180 -> 360, 90 -> 270.
double courseOverThePole(double course);

// The receiver `seconds` later: moved on its course by its speed, and
// turned over a pole if it passed one.
//   30 km/h north for 1 s -> 1/120 km north
void advance(ReceiverModel& model, double seconds);

} // namespace korvane::receiver
