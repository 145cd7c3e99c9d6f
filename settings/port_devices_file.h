#pragma once

#include <string>

#include "platform/text_files.h"

namespace korvane::app {

// The device for a port number, as Korvane.ini names it at the moment of
// asking, so that a mapping edited while the program runs counts at the
// next Send.
std::string deviceFromSettingsFile(platform::TextFiles& files, const std::string& settingsPath, int port);

} // namespace korvane::app
