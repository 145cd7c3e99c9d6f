#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/message_sink.h"
#include "platform/serial_line.h"

namespace korvane::app {

// The port a run sends to: a pseudo-terminal made for it (--virtual), a real
// serial device, or none when the run feeds the network alone. `overrideDevice` is set when every port number must
// lead to one device (--device).
struct SerialLine {
    std::unique_ptr<platform::SerialLine> port;
    std::optional<std::string> overrideDevice;
    // Removes the virtual port's link if it still names our terminal; safe
    // from any thread, for when shutdown cannot finish.
    std::function<void()> removeLink = [] {};
};

// Nothing and a message on `sink` when the virtual port cannot be made, or
// when --device names the master side of a pseudo-terminal. Prints the
// virtual port's path on standard output, for whoever starts a consumer.
std::optional<SerialLine> openSerialLine(const Options& options, platform::MessageSink& sink);

} // namespace korvane::app
