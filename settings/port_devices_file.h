#pragma once

#include <string>

#include "platform/settings_store.h"

namespace korvane::app {

// The device for a port number, as Korvane.ini names it at the moment of
// asking, so that a mapping edited while the program runs counts at the
// next Send.
std::string deviceFromSettingsFile(platform::SettingsStore& store, int port);

} // namespace korvane::app
