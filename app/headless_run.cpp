#include "app/headless_run.h"

#include <QCoreApplication>
#include <QTimer>
#include <iostream>
#include <memory>

#include "app/apply_options.h"
#include "app/network_outputs.h"
#include "app/quit_signals.h"
#include "app/runtime.h"
#include "app/serial_line.h"
#include "app/shutdown_deadline.h"
#include "platform/posix/console_message_box.h"
#include "settings/settings_file.h"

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

} // namespace

int runHeadless(int argc, char** argv, const Options& options)
{
    QCoreApplication application(argc, argv);
    // First, so that a signal during the start is not lost: it waits for the loop.
    std::unique_ptr<Runtime> runtime;
    QuitSignals quitSignals([&runtime](int) {
        if (runtime)
            runtime->end(0);
    });
    // Checked before anything is opened or sent: a bad address is a bad option.
    NetworkOutputs outputs(options.tcp, options.udp, std::cerr);
    if (!outputs.errors().empty()) {
        for (const auto& error : outputs.errors())
            std::cerr << "korvane: --" << error.kind << ": " << error.reason << '\n';
        return 2;
    }
    auto line = openSerialLine(options);
    if (!line)
        return 1;
    ShutdownDeadline deadline(line->removeLink);
    platform::ConsoleMessageBox messages;
    NoFileDialog dialog;
    runtime = std::make_unique<Runtime>(options, std::move(*line), outputs, messages, dialog);
    // The port last used in the window stays the default without one.
    WindowPlacement unusedPlacement;
    readSettings(runtime->settings(), runtime->state(), unusedPlacement);
    applyOptions(options, runtime->state(), runtime->receiver());
    QTimer::singleShot(0, &application, [&runtime] { runtime->transmission().send(); });
    const int status = QCoreApplication::exec();
    // Before the outputs, the message box and the dialog it refers to.
    runtime.reset();
    return status;
}

} // namespace korvane::app
