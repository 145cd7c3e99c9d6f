#pragma once

#include <string>

#include "platform/serial_devices.h"

namespace korvane::platform {

// Serial devices as the kernel shows them under /dev: USB adapters are the
// ttyUSB and ttyACM devices, and the links under /dev/serial/by-id that udev
// names after the adapter's maker and serial number.
//
// `root` is the folder that stands for "/", so that a made-up tree in a
// temporary folder can stand for a machine's devices.
class PosixSerialDevices : public SerialDevices {
public:
    explicit PosixSerialDevices(std::string root = "/");

    Check check(const std::string& path) override;
    std::vector<Adapter> adapters() override;

private:
    std::string underRoot(const std::string& path) const;

    std::string root_;
};

} // namespace korvane::platform
