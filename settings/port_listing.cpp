/*
 * Builds the port listing as a fixed-width table. It has a header, then one line per port giving
 * its device, the result of the access check and a note when Korvane.ini maps that port. The
 * adapters that devices.adapters() reports follow, each with its stable names.
 */
#include "settings/port_listing.h"

#include <string>

namespace korvane {
namespace {

// The port field and its spin arrows reach 1 to 15.
constexpr int lastPort = 15;

std::string accessText(const platform::SerialDevices::Check& check)
{
    switch (check.access) {
    case platform::SerialDevices::Access::Missing:
        return "missing";
    case platform::SerialDevices::Access::Refused:
        return "cannot be opened: " + check.problem;
    case platform::SerialDevices::Access::Openable:
        return "can be opened";
    }
    // Reached only for an Access value outside the three cases, and then the status is empty.
    return {};
}

std::string padded(std::string text, std::size_t width)
{
    // Only pads: a longer text is kept whole, and the columns after it shift right.
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

std::string portListingText(const PortDevices& mapped, platform::SerialDevices& devices)
{
    // Device names are short as a rule; a long one from Korvane.ini only
    // pushes its own line's status to the right.
    constexpr std::size_t deviceWidth = 16;
    std::string text = "port  " + padded("device", deviceWidth) + "  status\n";
    for (int port = 1; port <= lastPort; ++port) {
        const std::string device = deviceForPort(port, mapped);
        // Ports below 10 get one more space, so "   1" and "  10" both right-align in four
        // characters under "port".
        std::string line = (port < 10 ? "   " : "  ") + std::to_string(port) + "  " + padded(device, deviceWidth) + "  "
            + accessText(devices.check(device));
        // count tells a mapped port from a default one, so the ttyS fallback carries no note.
        if (mapped.count(port))
            line += " (COM" + std::to_string(port) + "= in Korvane.ini)";
        text += line + "\n";
    }
    const auto adapters = devices.adapters();
    // An empty list is still reported, as "none", so the adapter section always appears.
    if (adapters.empty())
        return text + "\nUSB serial adapters: none\n";
    text += "\nUSB serial adapters:\n";
    for (const auto& adapter : adapters) {
        text += "  " + adapter.device + "\n";
        for (const auto& name : adapter.stableNames)
            text += "    " + name + "\n";
    }
    return text;
}

} // namespace korvane
