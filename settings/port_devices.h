#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvane {

// Port numbers name serial devices: port n is /dev/ttyS(n-1), unless the
// settings file holds a line "COMn=DEVICE" (for example
// "COM3=/dev/ttyUSB0"), which then names the device for port n.
using PortDevices = std::map<int, std::string>;

// The "COMn=DEVICE" lines among `lines`; other lines, n outside 1 to 15 and
// empty devices are ignored. A port named twice takes the last device.
PortDevices portDevicesFromLines(const std::vector<std::string>& lines);

std::string deviceForPort(int port, const PortDevices& devices);

} // namespace korvane
