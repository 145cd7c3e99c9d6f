/*
 * Reads the whole settings file on every call, so the answer follows the file as it stands at that
 * moment; with no file, the default device comes back.
 */
#include "settings/port_devices_file.h"

#include "settings/port_devices.h"
#include "settings/settings_file.h"

namespace korvane::app {

std::string deviceFromSettingsFile(platform::SettingsStore& store, int port)
{
    return deviceForPort(port, portDevicesFromLines(readAllLines(store)));
}

} // namespace korvane::app
