/*
 * Tests the text that portListingText builds from a port-to-device map and a SerialDevices probe.
 * The text has a header, one row per port 1 to 15 with its device and whether it opens, and then
 * the USB serial adapters with their stable names. TableDevices answers each check from a table
 * and records every path asked, so the tests can also check which devices were probed and in what
 * order.
 */
#include "settings/port_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace korvane {
namespace {

// Devices as a table: a path not in it is missing.
class TableDevices : public platform::SerialDevices {
public:
    std::map<std::string, Check> checks;
    std::vector<Adapter> present;
    std::vector<std::string> asked;

    // The path is recorded before the lookup, so probes of unknown paths are counted too. An
    // unknown path gets a default Check, which the listing shows as "missing", as ttyS3 for port 4
    // does below.
    Check check(const std::string& path) override
    {
        asked.push_back(path);
        auto it = checks.find(path);
        return it == checks.end() ? Check {} : it->second;
    }
    std::vector<Adapter> adapters() override { return present; }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(PortListing, EveryPortWithItsDeviceItsSourceAndWhetherItOpens)
{
    TableDevices devices;
    using Access = platform::SerialDevices::Access;
    devices.checks["/dev/ttyS0"] = { Access::Openable, {} };
    devices.checks["/dev/ttyS1"] = { Access::Refused, "Input/output error" };
    devices.checks["/dev/ttyUSB0"] = { Access::Refused, "Device or resource busy" };
    // Only the COM3 line maps a device, so port 3 uses /dev/ttyUSB0 and every other port n falls
    // back to /dev/ttyS(n-1). Port=3 names no device.
    const auto lines = linesOf(portListingText(portDevicesFromLines({ "Port=3", "COM3=/dev/ttyUSB0" }), devices));

    // A header, fifteen port rows and at least the adapters line make seventeen lines, so indexes
    // 1 to 15 below are in range.
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[0], "port  device            status");
    const std::pair<int, std::string> expected[] = {
        { 1, "   1  /dev/ttyS0        can be opened" },
        { 2, "   2  /dev/ttyS1        cannot be opened: Input/output error" },
        { 3, "   3  /dev/ttyUSB0      cannot be opened: Device or resource busy (COM3= in Korvane.ini)" },
        { 4, "   4  /dev/ttyS3        missing" },
        { 15, "  15  /dev/ttyS14       missing" },
    };
    for (const auto& [port, line] : expected)
        EXPECT_EQ(lines[port], line) << "port " << port;
    // Each port's own device is tried once, the mapped one instead of ttyS2.
    ASSERT_EQ(devices.asked.size(), 15u);
    // Probes go in port order, so index 2 is port 3 and index 14 is port 15.
    EXPECT_EQ(devices.asked[2], "/dev/ttyUSB0");
    EXPECT_EQ(devices.asked[14], "/dev/ttyS14");
}

TEST(PortListing, AdaptersWithTheirStableNamesOrNone)
{
    TableDevices devices;
    EXPECT_EQ(linesOf(portListingText({}, devices)).back(), "USB serial adapters: none");

    devices.present
        = { { "/dev/ttyACM0", {} }, { "/dev/ttyUSB0", { "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0" } } };
    const auto lines = linesOf(portListingText({}, devices));
    // The adapters block ends the text: a heading and one line per adapter. Only an adapter with a
    // stable name gets an indented line under it.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail,
        (std::vector<std::string> { "USB serial adapters:", "  /dev/ttyACM0", "  /dev/ttyUSB0",
            "    /dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0" }));
}

} // namespace
} // namespace korvane
