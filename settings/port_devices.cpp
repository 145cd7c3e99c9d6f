/*
 * Builds the map from port numbers to devices out of "COMn=DEVICE" lines, and answers a port's
 * device from that map, falling back to a ttyS name when the port is not mapped.
 */
#include "settings/port_devices.h"

#include "state/port_pair.h"

namespace korvane {

PortDevices portDevicesFromLines(const std::vector<std::string>& lines)
{
    PortDevices devices;
    for (const auto& line : lines) {
        if (line.rfind("COM", 0) != 0)
            continue;
        auto eq = line.find('=');
        // A line with no "=", or with nothing after it, is skipped before its key is looked at.
        if (eq == std::string::npos || eq + 1 >= line.size())
            continue;
        // A key is "COM" and the port's digits, nothing else: "COM3x=" names no port.
        const std::string_view digits = std::string_view(line).substr(3, eq - 3);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        auto port = portNumberFromEntry(digits);
        if (!port)
            continue;
        // Trailing blanks and a CR are cut. A device made only of blanks is dropped, which leaves
        // an earlier line's device for that port in place.
        std::string device = line.substr(eq + 1);
        while (!device.empty() && (device.back() == '\r' || device.back() == ' '))
            device.pop_back();
        if (!device.empty())
            devices[*port] = device;
    }
    return devices;
}

std::string deviceForPort(int port, const PortDevices& devices)
{
    auto it = devices.find(port);
    if (it != devices.end())
        return it->second;
    // For example, port 1 gives /dev/ttyS0 and port 4 gives /dev/ttyS3.
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace korvane
