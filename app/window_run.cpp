#include "app/window_run.h"

#include <QApplication>
#include <QTimer>

#include "app/apply_options.h"
#include "app/quit_signals.h"
#include "app/serial_line.h"
#include "platform/posix/posix_system_clock.h"
#include "platform/posix/posix_text_files.h"
#include "platform/posix/seeded_random_source.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_timer.h"
#include "settings/port_devices_file.h"
#include "settings/settings_file.h"
#include "state/window_state.h"
#include "transmission/transmission.h"
#include "ui/form1.h"

namespace korvane::app {

int runWindow(int argc, char** argv, const Options& options)
{
    QApplication application(argc, argv);
    auto line = openSerialLine(options);
    if (!line)
        return 1;

    WindowState state;
    platform::QtTimer timer;
    platform::SystemClock clock;
    platform::SeededRandomSource random;
    platform::PosixTextFiles files;
    platform::QtMessageBox messages;
    platform::QtFileDialog fileDialog;
    Transmission transmission(state,
        TransmissionParts { *line->port, timer, clock, random, files, messages, fileDialog,
            [&files](int port) { return deviceFromSettingsFile(files, settingsFileName, port); } });
    transmission.setDeviceOverride(line->overrideDevice);
    transmission.setCountLimit(options.count);

    Form1 form(state, transmission, files, settingsFileName);
    // The port error and the file dialog are modal to the window, over it.
    messages.setParentWindow(&form);
    fileDialog.setParentWindow(&form);
    // The command line speaks after the settings file, as a user would.
    applyOptions(options, state);
    QObject::connect(&form, &Form1::unloaded, &application, [] { QApplication::exit(0); });
    QuitSignals quitSignals([&form] { form.quit(); });

    form.show();
    if (options.send)
        QTimer::singleShot(0, &form, [&transmission] { transmission.send(); });
    return QApplication::exec();
}

} // namespace korvane::app
