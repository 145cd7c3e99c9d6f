#pragma once

#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace korvane {

// The lines of the settings file. A line ends at CR LF, at LF or at a lone
// CR (files written on any system read alike); the end is not part of the
// line, and a last line without an end is still a line. When the file went
// on beyond what was read, its last line there is cut, so it is left out: a
// device name cut short must not name some other device.
std::vector<std::string> splitSettingsLines(const platform::SettingsStore::Content& content);

} // namespace korvane
