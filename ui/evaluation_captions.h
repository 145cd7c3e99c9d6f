#pragma once

#include <string>

// Every text the window shows for a reading: German labels, English
// status captions.
namespace korvane::captions {

// The window caption for a GGA fix quality: 1 GPS, 2 D-GPS, else not ready.
std::string fix(double quality);
// Reception from the HDOP: above 3 poor, below 1 very good, 0 not evaluated.
std::string reception(double hdop);

inline constexpr const char* satellitesSuffix = " - Sat"; // "04 - Sat"
inline constexpr const char* speedSuffix = " km/h"; // " 30 km/h"
inline constexpr const char* coursePrefix = "Richtung:"; // "Richtung: 360°"
inline constexpr const char* courseSuffix = "°";

} // namespace korvane::captions
