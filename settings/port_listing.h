#pragma once

#include <string>

#include "platform/serial_devices.h"
#include "settings/port_devices.h"

namespace korvane {

// The text of "korvane --list-ports": each port 1 to 15 with the device it
// sends to, where that mapping comes from, and whether the device can be
// opened now; then the USB serial adapters present, so that a user can see
// which COMn= line to write.
std::string portListingText(const PortDevices& mapped, platform::SerialDevices& devices);

} // namespace korvane
