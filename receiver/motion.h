#pragma once

#include "receiver/receiver_model.h"

// Dead reckoning: the receiver moves on its course at its speed. The position
// is carried in unrounded degrees, so slow and long runs keep their course
// and speed whatever a sentence's resolution cuts off.
namespace korvane::receiver {

// Moves by `distanceKm` on `course` (degrees, 0 or 360 north, 90 east): the
// latitude by distance x cos(course) / 111.325 km, the longitude by distance
// x sin(course) over 111.325 km x cos(latitude) per degree, taken at the
// middle latitude of the step. The latitude stops at the poles, where the
// longitude stays; the longitude wraps at 180.
GeoPosition moved(const GeoPosition& from, double distanceKm, double course);

// The receiver `seconds` later: moved on its course by its speed.
//   30 km/h north for 1 s -> 1/120 km north
void advance(ReceiverModel& model, double seconds);

} // namespace korvane::receiver
