#pragma once

namespace korvane::platform {

// Opens /dev/null onto any of descriptors 0, 1 and 2 that is closed. Run
// first thing, before anything else is opened: otherwise the first file or
// terminal opened would take the free number, and what is printed for the
// user would go there as data.
void openMissingStandardDescriptors();

} // namespace korvane::platform
