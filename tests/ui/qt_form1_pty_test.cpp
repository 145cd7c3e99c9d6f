// The window driving a real transmission: QtSerialPort on the slave side of a
// pseudo-terminal, the Qt pacing timer, settings in a real file.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/posix_system_clock.h"
#include "platform/posix/posix_text_files.h"
#include "platform/posix/seeded_random_source.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_timer.h"
#include "tests/support/qt_test_support.h"
#include "transmission/transmission.h"
#include "ui/form1.h"

namespace korvane {
namespace {

using platform::testing::drainInto;

// Fixture for a real transmission: QtSerialPort, QtTimer and the system clock drive it, and the
// pty's master side is read back as the far end of the line. Members are built in declaration
// order and destroyed in reverse, so `settings` can use `dir`, `transmission` can bind to the
// objects above it, and `form` goes before `transmission`.
class Form1PtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the form is built, so the window only ever sees a transmission aimed at the
        // slave path.
        transmission.setDeviceOverride(pty.slavePath());
        form = std::make_unique<Form1>(state, transmission, settings);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Text5 starts at "500"; selecting it first makes the clicks replace it with "40" rather
        // than give "50040", so cycles come fast enough for receiveLines' 10 s limit.
        auto* interval = widget<QLineEdit>("Text5");
        interval->selectAll();
        QTest::keyClicks(interval, "40");
    }

    template <typename Widget> Widget* widget(const char* name)
    {
        // Returns nullptr when no child has this object name; nothing reports it here.
        return form->findChild<Widget*>(QString::fromLatin1(name));
    }

    // Runs the event loop until the far end has received `count` lines.
    bool receiveLines(long count)
    {
        // Spins the event loop so the port and timer can run, polling until the far end has
        // `count` lines; false after 10000 ms.
        return QTest::qWaitFor(
            [&] {
                // Each poll moves what the master holds into `received`, which keeps growing
                // across polls and tests' later drains.
                drainInto(pty.master(), received);
                return lines() >= count;
            },
            10000);
    }
    // Counts '\n', so a sentence counts only once its "\r\n" has arrived.
    long lines() const { return std::count(received.begin(), received.end(), '\n'); }

    platform::testing::PtyPair pty;
    platform::testing::TempDir dir;
    // A real file in the temporary directory, read back by the Quit test.
    platform::PosixSettingsStore settings { dir.file("Korvane.ini") };
    WindowState state;
    platform::QtSerialPort port;
    platform::QtTimer timer;
    platform::SystemClock clock;
    platform::SeededRandomSource random;
    platform::PosixTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    Transmission transmission { state,
        { port, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/null"); } } };
    std::unique_ptr<Form1> form;
    std::string received;
};

TEST_F(Form1PtyTest, SendTurnsIntoStopAndBackAroundATransmission)
{
    auto* send = widget<QPushButton>("Command2");
    auto* stop = widget<QPushButton>("Command4");

    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_FALSE(send->isVisible());
    EXPECT_TRUE(stop->isVisible());
    // Five lines make one cycle; on failure the bytes received so far are printed.
    ASSERT_TRUE(receiveLines(5)) << received;
    // rfind at position 0 is a starts-with test: the stream opens with this VTG sentence.
    EXPECT_EQ(received.rfind("$GPVTG,360.0,T,,M,16.2,N,30,K*7D\r\n", 0), 0u) << received;

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isVisible());
    // Stop hides at once, but Send returns only after the last cycle has gone out and the port has
    // closed, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return send->isVisible(); }, 10000));

    EXPECT_FALSE(stop->isVisible());
    EXPECT_FALSE(port.isOpen());
    // A last drain catches bytes written after receiveLines' final poll.
    drainInto(pty.master(), received);
    // A multiple of five means Stop never cut a cycle short.
    EXPECT_EQ(lines() % 5, 0) << "whole cycles of five sentences: " << received;
    EXPECT_EQ(messages.shown, 0) << messages.text;
}

TEST_F(Form1PtyTest, QuitDuringATransmissionWritesOutTheLineAndTheSettingsFile)
{
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    QTest::mouseClick(widget<QPushButton>("Command2"), Qt::LeftButton);
    ASSERT_TRUE(receiveLines(5));

    QTest::mouseClick(widget<QPushButton>("Command3"), Qt::LeftButton);

    // Checked without running the event loop: the signal, the port's close and the hiding all
    // happen within the click.
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(form->isVisible());
    drainInto(pty.master(), received);
    // receiveLines(5) guarantees at least five lines, so size() is at least 2 here.
    EXPECT_EQ(received.substr(received.size() - 2), "\r\n") << "no sentence is cut off";
    const std::string saved = platform::testing::readFile(settings.path());
    // Text4 was never touched, so the default port 1 is written first.
    EXPECT_EQ(saved.rfind("Port=1\r\nTopX=", 0), 0u) << saved;
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 5) << saved;
}

} // namespace
} // namespace korvane
