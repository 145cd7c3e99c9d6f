#include "app/port_devices_file.h"

#include "window/port_devices.h"
#include "window/settings_file.h"

namespace korvane::app {

// Reads the whole settings file, turns its lines into port devices and looks up the device for the
// given port.
std::string deviceFromSettingsFile(platform::TextFiles& files, const std::string& settingsPath, int port)
{
    return deviceForPort(port, portDevicesFromLines(readAllLines(files, settingsPath)));
}

} // namespace korvane::app
