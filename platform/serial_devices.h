#pragma once

#include <string>
#include <vector>

namespace korvane::platform {

// What the system offers as serial devices, asked once when the user wants
// to know which port to choose.
class SerialDevices {
public:
    enum class Access {
        Missing, // no such device
        Refused, // there, but opening it failed (busy, no permission, no hardware)
        Openable // opened for reading and writing, and closed again
    };

    struct Check {
        Access access = Access::Missing;
        std::string problem; // the system's reason when Refused
    };

    // A USB serial adapter: its device and the stable names that link to it.
    struct Adapter {
        std::string device; // "/dev/ttyUSB0"
        std::vector<std::string> stableNames; // "/dev/serial/by-id/usb-..."
    };

    virtual ~SerialDevices() = default;

    // Tries to open `path` without waiting and without making it the
    // controlling terminal. Like any program opening a serial port, this
    // may toggle its modem lines.
    virtual Check check(const std::string& path) = 0;

    // The USB serial adapters present, sorted by device.
    virtual std::vector<Adapter> adapters() = 0;
};

} // namespace korvane::platform
