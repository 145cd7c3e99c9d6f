#pragma once

#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace korvane::scenario {

// Makes a cycle's sentences report `fix`, all three alike: the GGA's quality
// ("0" none, "1" 2D and 3D, "2" DGPS; a 2D fix without altitude), the RMC's
// status ("V" none, else "A") and the GSA's mode ("1" none, "2" 2D, "3" 3D
// and DGPS). The receiver
// itself reports the fix its satellites give; a scenario may say otherwise
// (a tunnel with eight satellites still in the almanac). Each changed
// sentence gets its checksum anew; the others are left as they are.
void reportFix(std::vector<std::string>& sentences, FixMode fix);

} // namespace korvane::scenario
