#include "app/headless_run.h"

#include <iostream>

#include <QCoreApplication>
#include <QTimer>

#include "app/apply_options.h"
#include "app/quit_signals.h"
#include "app/serial_line.h"
#include "platform/posix/console_message_box.h"
#include "platform/posix/posix_system_clock.h"
#include "platform/posix/posix_text_files.h"
#include "platform/posix/seeded_random_source.h"
#include "platform/qt/qt_timer.h"
#include "settings/port_devices_file.h"
#include "settings/settings_file.h"
#include "state/window_state.h"
#include "transmission/transmission.h"

namespace korvane::app {
namespace {

// Without a window there is nobody to choose a file; --file does that.
class NoFileDialog : public platform::FileDialog {
public:
    void showOpen(
        const std::string&, const std::string&, std::function<void(std::optional<std::string>)> onClosed) override
    {
        onClosed(std::nullopt);
    }
};

// Any message during a headless run is an error: the port could not be
// opened, the device failed or the file could not be read.
class CountingMessageBox : public platform::MessageBox {
public:
    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override
    {
        ++shown;
        console_.showCritical(title, text, std::move(onClosed));
    }
    int shown = 0;

private:
    platform::ConsoleMessageBox console_;
};

} // namespace

int runHeadless(int argc, char** argv, const Options& options)
{
    QCoreApplication application(argc, argv);
    auto line = openSerialLine(options);
    if (!line)
        return 1;

    platform::PosixTextFiles files;
    WindowState state;
    // The port last used in the window stays the default without one.
    WindowPlacement unusedPlacement;
    readSettings(files, settingsFileName, state, unusedPlacement);
    applyOptions(options, state);

    platform::QtTimer timer;
    platform::SystemClock clock;
    platform::SeededRandomSource random;
    CountingMessageBox messages;
    NoFileDialog dialog;
    Transmission transmission(state,
        TransmissionParts { *line->port, timer, clock, random, files, messages, dialog,
            [&files](int port) { return deviceFromSettingsFile(files, settingsFileName, port); } });
    transmission.setDeviceOverride(line->overrideDevice);
    transmission.setCountLimit(options.count);
    if (options.echo)
        transmission.onSent = [](const std::string& sentence) { std::cout << sentence << '\n' << std::flush; };
    // The program ends only once the port has closed: it may still be writing
    // out the last sentences, and a virtual port waits for its consumer to
    // read them, since they are lost when the terminal goes away with us.
    auto exitOnceClosed = [&line](int code) {
        platform::SerialPort& port = *line->port;
        if (!port.isDraining()) {
            QCoreApplication::exit(code);
            return;
        }
        port.onClosed = [earlier = port.onClosed, code] {
            if (earlier)
                earlier();
            QCoreApplication::exit(code);
        };
    };
    transmission.onFinished = [&] { exitOnceClosed(messages.shown > 0 ? 1 : 0); };

    QuitSignals quitSignals([&] {
        transmission.quit();
        exitOnceClosed(0);
    });
    QTimer::singleShot(0, [&] { transmission.send(); });
    return QCoreApplication::exec();
}

} // namespace korvane::app
