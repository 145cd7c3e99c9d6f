#include "app/headless_run.h"

#include <QCoreApplication>
#include <memory>

#include "app/apply_options.h"
#include "app/network_outputs.h"
#include "app/real_world.h"
#include "app/runtime.h"
#include "app/scenario_setup.h"
#include "app/serial_line.h"
#include "platform/posix/console_message_box.h"
#include "platform/posix/posix_shutdown_watchdog.h"
#include "platform/posix/stream_message_sink.h"
#include "platform/posted_calls.h"
#include "platform/problem_texts.h"
#include "platform/qt/qt_quit_signals.h"
#include "settings/settings_file.h"

namespace korvane::app {
namespace {

// Without a window there is nobody to choose a file; --file does that. The
// answer comes from the loop, as a dialog's would.
class NoFileDialog : public platform::FileDialog {
public:
    explicit NoFileDialog(platform::EventLoop& loop)
        : calls_(loop)
    {
    }
    void showOpen(
        const std::string&, const std::string&, std::function<void(std::optional<std::string>)> onClosed) override
    {
        calls_.post([onClosed = std::move(onClosed)] { onClosed(std::nullopt); });
    }

private:
    platform::PostedCalls calls_;
};

} // namespace

int runHeadless(int argc, char** argv, const Options& options)
{
    QCoreApplication application(argc, argv);
    // First, so that a signal during the start is not lost: it waits for the loop.
    platform::QtQuitSignals quitSignals;
    // Said before the event loop runs, so written as they come.
    platform::StreamMessageSink sink;
    // Checked before anything is opened or sent: a bad address is a bad option.
    NetworkOutputs outputs(options.tcp, options.udp);
    if (!outputs.errors().empty()) {
        for (const auto& error : outputs.errors()) {
            // The reason may begin by quoting the address; it is said once.
            const std::string quoted = "\"" + error.address + "\": ";
            const bool quotes = error.reason.rfind(quoted, 0) == 0;
            sink.say(messages::consoleText(
                "--" + error.kind + " " + error.address, quotes ? error.reason.substr(quoted.size()) : error.reason));
        }
        return 2;
    }
    // A scenario that cannot be read is a bad option too.
    std::optional<scenario::Scenario> script;
    if (options.scenario) {
        auto loaded = loadScenario(*options.scenario);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            sink.say(*error);
            return 2;
        }
        script = std::get<scenario::Scenario>(std::move(loaded));
    }
    auto line = openSerialLine(options, sink);
    if (!line)
        return 1;
    platform::PosixShutdownWatchdog watchdog(line->removeLink);
    RealWorld world(options, outputs);
    // From here on, standard error never holds up the line.
    platform::ConsoleMessageBox messages(world.sink, world.loop);
    NoFileDialog dialog(world.loop);
    RuntimeParts parts = world.parts(std::move(*line), messages, dialog, quitSignals, watchdog);
    if (script)
        parts.makeSimulationSource = scenarioSourceMaker(*script, options);
    Runtime runtime(options, std::move(parts));
    // The port last used in the window stays the default without one.
    WindowPlacement unusedPlacement;
    readSettings(runtime.settings(), runtime.state(), unusedPlacement);
    applyOptions(options, runtime.state(), runtime.receiver());
    runtime.start();
    return QCoreApplication::exec();
}

} // namespace korvane::app
