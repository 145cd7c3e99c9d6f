#include "settings/port_devices_file.h"

#include "settings/port_devices.h"
#include "settings/settings_file.h"

namespace korvane::app {

std::string deviceFromSettingsFile(platform::TextFiles& files, const std::string& settingsPath, int port)
{
    return deviceForPort(port, portDevicesFromLines(readAllLines(files, settingsPath)));
}

} // namespace korvane::app
