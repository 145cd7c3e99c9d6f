/*
 * Checks PosixSerialDevices against a pretend device tree in a temporary folder. Each test lays
 * out files, folders and links under a root and builds the devices object with that root as a
 * prefix. It then compares what check() and adapters() report with what the layout implies.
 */
#include "platform/posix/posix_serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// A made-up machine in a temporary folder: plain files stand for devices
// that open, a folder for one that refuses (a folder cannot be opened for
// writing, even by root).
class PosixSerialDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at once apart, and remove_all
        // clears what an earlier run with the same id left behind.
        root = fs::temp_directory_path() / ("korvane-devices-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "dev/serial/by-id");
    }
    void TearDown() override { fs::remove_all(root); }

    // Opening the ofstream creates the file, and put gives it one byte.
    void device(const std::string& name) { std::ofstream(root / "dev" / name).put('\n'); }

    fs::path root;
};

TEST_F(PosixSerialDevicesTest, ChecksAPathUnderTheRoot)
{
    device("ttyS0");
    fs::create_directory(root / "dev/ttyS1");
    // The root is given with a trailing slash here and without one in the tests below, so both
    // forms must give the same paths.
    PosixSerialDevices devices(root.string() + "/");

    using Access = SerialDevices::Access;
    EXPECT_EQ(devices.check("/dev/ttyS0").access, Access::Openable);
    auto refused = devices.check("/dev/ttyS1");
    EXPECT_EQ(refused.access, Access::Refused);
    // The problem carries the system's message for opening a directory for writing.
    EXPECT_EQ(refused.problem, "Is a directory");
    EXPECT_EQ(devices.check("/dev/ttyS2").access, Access::Missing);
}

TEST_F(PosixSerialDevicesTest, AdaptersAreTheUsbAndAcmDevicesAndTheStableNamesLinkingToThem)
{
    // Only ttyUSB* and ttyACM* should count; ttyS0, tty1 and console are here to be left out.
    for (const char* name : { "ttyUSB1", "ttyACM0", "ttyUSB0", "ttyS0", "tty1", "console" })
        device(name);
    // Resolved from dev/serial/by-id, ../../ttyUSB0 names dev/ttyUSB0, so both links belong to
    // that adapter.
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_A1-if00-alias");
    // A link whose device has gone is still an adapter the user may look for.
    fs::create_symlink("../../ttyUSB7", root / "dev/serial/by-id/usb-Prolific_PL2303-if00-port0");

    auto adapters = PosixSerialDevices(root.string()).adapters();
    // Four adapters, sorted by device: ttyACM0, ttyUSB0, ttyUSB1, and ttyUSB7, which is known only
    // from its dangling link.
    ASSERT_EQ(adapters.size(), 4u);
    EXPECT_EQ(adapters[0].device, "/dev/ttyACM0");
    EXPECT_TRUE(adapters[0].stableNames.empty());
    EXPECT_EQ(adapters[1].device, "/dev/ttyUSB0");
    // Stable names come sorted too, so "-alias" comes before "-port0".
    EXPECT_EQ(adapters[1].stableNames,
        (std::vector<std::string> {
            "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-alias", "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0" }));
    EXPECT_EQ(adapters[2].device, "/dev/ttyUSB1");
    EXPECT_EQ(adapters[3].device, "/dev/ttyUSB7");
    EXPECT_EQ(
        adapters[3].stableNames, (std::vector<std::string> { "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0" }));
}

TEST_F(PosixSerialDevicesTest, NoDevFolderMeansNoAdapters)
{
    fs::remove_all(root / "dev");
    // A missing dev folder gives an empty list, not a failure.
    EXPECT_TRUE(PosixSerialDevices(root.string()).adapters().empty());
}

} // namespace
} // namespace korvane::platform
