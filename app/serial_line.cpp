/*
 * Chooses the run's port from the options, in a fixed order. A network-only run gets a
 * NoSerialLine named "network". --virtual creates a pseudo-terminal, prints its path and sets up
 * the removal of its link. A --device naming a pseudo-terminal master is refused. Otherwise the
 * line is a Qt serial port, tied to the --device when one is given. Each refusal is said on the
 * sink and yields no line.
 */
#include "app/serial_line.h"

#include <iostream>

#include "app/no_serial_line.h"
#include "platform/posix/pty_link.h"
#include "platform/problem_texts.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_virtual_serial_port.h"

namespace korvane::app {

std::optional<SerialLine> openSerialLine(const Options& options, platform::MessageSink& sink)
{
    SerialLine line;
    // Without a baud option the platform's default line speed applies. The network-only branch
    // never uses it.
    const int baud = options.baud.value_or(platform::kDefaultLineSpeed);
    if (options.networkOnly()) {
        line.port = std::make_unique<NoSerialLine>();
        line.overrideDevice = "network";
        return line;
    }
    if (options.virtualPort) {
        auto created = platform::VirtualSerialPort::create(options.virtualLink.value_or(""), baud);
        if (!created.port) {
            sink.say(messages::consoleText("cannot create a virtual serial port", created.error));
            return std::nullopt;
        }
        std::cout << "Virtual serial port: " << created.port->slavePath() << std::endl;
        if (options.virtualLink)
            std::cout << "Linked as: " << *options.virtualLink << std::endl;
        line.overrideDevice = created.port->slavePath();
        // The paths are captured by value, so removeLink still works after the port is moved into
        // line.port below.
        line.removeLink = [link = created.port->linkPath(), slave = created.port->slavePath()] {
            platform::removePtyLink(link, slave);
        };
        line.port = std::move(created.port);
        return line;
    }
    if (options.device && platform::isPseudoTerminalMaster(*options.device)) {
        sink.say(messages::consoleText(*options.device,
            "the master side of a pseudo-terminal; nothing written there reaches a consumer (--virtual makes a "
            "pseudo-terminal for one)"));
        return std::nullopt;
    }
    line.port = std::make_unique<platform::QtSerialPort>(baud);
    // Without --device, overrideDevice stays unset, so each port number is looked up on its own.
    line.overrideDevice = options.device;
    return line;
}

} // namespace korvane::app
