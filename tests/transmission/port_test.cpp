/*
 * Checks how the Text4 entry picks the serial port, and what follows when it names no port or the
 * device cannot be opened. When the port is in error, no file is opened, the "Com-Port richtig?"
 * message shows, and the run ends as PortError. The window becomes idle only once the message is
 * dismissed. A device override takes the place of every port number until it is cleared.
 */
#include <gtest/gtest.h>

#include "tests/transmission/transmission_rig.h"
#include "transmission/transmission_messages.h"

namespace korvane::testing {
namespace {

TEST(PortEntry, TheLeadingNumberRoundedHalfToEvenNamesThePort)
{
    struct Case {
        const char* before; // an entry typed first, so the spin arrows leave the next one alone
        const char* entry;
        int port; // 0: the port error path
    };
    // Numbers outside 1 to 15 (0, 16, 100, -1), text and an empty entry fail; "2.5" rounds half to
    // even to 2, "12a" reads its leading 12 and " 7 " ignores the spaces.
    const Case cases[] = {
        { "", "1", 1 },
        { "", "15", 15 },
        { "", "7", 7 },
        { "7", " 7 ", 7 },
        { "", "0", 0 },
        { "", "16", 0 },
        { "", "-1", 0 },
        { "", "abc", 0 },
        { "", "", 0 },
        { "2", "2.5", 2 },
        { "12", "12a", 12 },
        { "", "100", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Text4 \"") + c.entry + "\"");
        TransmissionRig rig;
        rig.files.contents["/logs/trip.nmea"] = "$GPGGA,1\r\n";
        rig.state.nmeaFilePath = "/logs/trip.nmea";
        if (*c.before)
            rig.state.text4.set(c.before);
        rig.state.text4.set(c.entry);
        ASSERT_EQ(rig.state.text4.get(), c.entry);
        rig.tx.send();
        if (c.port) {
            // The rig's port lookup is asked exactly once, with the number read from the entry.
            EXPECT_EQ(rig.portsAsked, std::vector<int> { c.port });
            EXPECT_TRUE(rig.port.isOpen());
            EXPECT_EQ(rig.messages.shown, 0);
        } else {
            EXPECT_EQ(rig.port.openCalls, 0);
            EXPECT_EQ(rig.messages.shown, 1);
            EXPECT_EQ(rig.messages.title, "Com-Port richtig?");
            EXPECT_EQ(rig.files.openReaders, 0);
            EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::PortError);
            rig.expectIdle();
        }
    }
}

TEST(PortError, MessageIsShownAndTheWindowIsIdleOnlyAfterItIsClosed)
{
    TransmissionRig rig;
    rig.messages.autoDismiss = false;
    // Opening /dev/ttyS0 fails, so send stops at the port: the timer never starts.
    rig.port.missingDevices = { "/dev/ttyS0" };
    rig.files.contents["/logs/trip.nmea"] = "$GPGGA,1\r\n$GPGGA,2\r\n";
    rig.state.nmeaFilePath = "/logs/trip.nmea";
    rig.state.text5.set("9000");
    rig.tx.send();

    EXPECT_EQ(rig.port.openCalls, 1);
    ASSERT_TRUE(rig.messages.isShowing());
    EXPECT_EQ(rig.messages.title, "Com-Port richtig?");
    EXPECT_EQ(rig.messages.text,
        "Haben sie den richtigen Port gewählt? An den Com-Port konnte nicht gesendet werden. Notfalls "
        "müssen sie andere Programme schließen oder den PC neustarten.");
    EXPECT_EQ(rig.files.openReaders, 0) << "no file is opened";
    EXPECT_FALSE(rig.timer.isActive());
    EXPECT_EQ(rig.state.text5.get(), "9000") << "the interval is read only after the port opened";
    EXPECT_FALSE(rig.state.command2Visible.get());
    EXPECT_EQ(rig.finished, 0) << "idle only once the message has been read";

    ASSERT_TRUE(rig.messages.dismiss());
    rig.expectIdle();
    EXPECT_FALSE(rig.state.sendingActive);
    EXPECT_FALSE(rig.state.simulating);
    EXPECT_EQ(rig.port.written, "");
    EXPECT_EQ(rig.finished, 1);

    // The user picks the right port and sends again.
    rig.port.missingDevices.clear();
    rig.tx.send();
    EXPECT_TRUE(rig.port.isOpen());
    rig.tick();
    EXPECT_EQ(rig.linesWritten(), std::vector<std::string> { "$GPGGA,1" });
}

TEST(PortError, DeviceOverrideIsUsedForEveryPortNumber)
{
    TransmissionRig rig;
    // The override is opened in place of the device for port 3, and no port number is asked for.
    rig.tx.setDeviceOverride("/dev/pts/7");
    rig.state.text4.set("3");
    rig.tx.send();
    EXPECT_EQ(rig.port.openDevice, "/dev/pts/7");
    EXPECT_TRUE(rig.portsAsked.empty());
    // Stop and one tick end the first transmission, so the next send starts from idle.
    rig.tx.stop();
    rig.tick();

    rig.tx.setDeviceOverride(std::nullopt);
    rig.tx.send();
    // With the override cleared, Text4's 3 is looked up again and opens /dev/ttyS2.
    EXPECT_EQ(rig.port.openDevice, "/dev/ttyS2");
}

} // namespace
} // namespace korvane::testing
