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
        if (eq == std::string::npos || eq + 1 >= line.size())
            continue;
        auto port = portNumberFromEntry(std::string_view(line).substr(3, eq - 3));
        if (!port || line.find_first_not_of(' ', 3) != 3)
            continue;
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
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace korvane
