#include <sys/prctl.h>

#include <QByteArray>
#include <QtGlobal>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/options.h"
#include "app/window_run.h"
#include "platform/posix/posix_serial_devices.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/quit_signal_pipe.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stream_message_sink.h"
#include "settings/port_devices.h"
#include "settings/port_listing.h"
#include "settings/settings_file.h"

int main(int argc, char** argv)
{
    using namespace korvane::app;
    // The standard descriptors first, so that the signal pipe never takes
    // one of their numbers; then, before anything else is made, the quit
    // signals: one in the first milliseconds waits for the loop, which ends
    // the run as Quit does, the link removed.
    korvane::platform::openMissingStandardDescriptors();
    korvane::platform::catchQuitSignalsFromNow();
    auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* error = std::get_if<OptionError>(&parsed)) {
        korvane::platform::StreamMessageSink().say(error->message + " (try 'korvane --help')");
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "korvane " << KORVANE_VERSION << '\n';
        return 0;
    }
    if (options.listPorts) {
        korvane::platform::PosixSettingsStore settings(korvane::settingsFileName);
        korvane::platform::PosixSerialDevices devices;
        std::cout << korvane::portListingText(korvane::portDevicesFromLines(korvane::readAllLines(settings)), devices);
        return 0;
    }
    // The pacing timer is the product: let the kernel wake us when it is
    // due, not up to 50 µs later, so that short intervals stay steady.
    prctl(PR_SET_TIMERSLACK, 1UL);
    // Qt's plain Unix event dispatcher wakes with less delay than the GLib
    // one, which counts at intervals of a few milliseconds.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    return options.headless ? runHeadless(argc, argv, options) : runWindow(argc, argv, options);
}
