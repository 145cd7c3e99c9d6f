#include "app/serial_line.h"

#include <iostream>

#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_virtual_serial_port.h"

namespace korvane::app {

std::optional<SerialLine> openSerialLine(const Options& options)
{
    SerialLine line;
    if (options.virtualPort) {
        auto created = platform::VirtualSerialPort::create(options.virtualLink.value_or(""));
        if (!created.port) {
            std::cerr << "korvane: cannot create a virtual serial port: " << created.error << '\n';
            return std::nullopt;
        }
        std::cout << "Virtual serial port: " << created.port->slavePath() << std::endl;
        if (options.virtualLink)
            std::cout << "Linked as: " << *options.virtualLink << std::endl;
        line.overrideDevice = created.port->slavePath();
        line.port = std::move(created.port);
        return line;
    }
    line.port = std::make_unique<platform::QtSerialPort>();
    line.overrideDevice = options.device;
    return line;
}

} // namespace korvane::app
