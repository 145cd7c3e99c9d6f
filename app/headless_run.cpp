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

// The run proper, once every network output is open: the line, the parts
// of the world and the runtime over them.
struct HeadlessRun {
    HeadlessRun(const Options& options, NetworkOutputs& outputs, SerialLine line, platform::QuitRequests& quitSignals,
        const std::optional<scenario::Scenario>& script)
        : watchdog(line.removeLink)
        , world(options, outputs)
        , messages(world.sink, world.loop) // from here on, standard error never holds up the line
        , dialog(world.loop)
        , runtime(options, partsFor(options, std::move(line), quitSignals, script))
    {
    }

    RuntimeParts partsFor(const Options& options, SerialLine line, platform::QuitRequests& quitSignals,
        const std::optional<scenario::Scenario>& script)
    {
        RuntimeParts parts = world.parts(std::move(line), messages, dialog, quitSignals, watchdog);
        if (script)
            parts.makeSimulationSource = scenarioSourceMaker(*script, options);
        return parts;
    }

    platform::PosixShutdownWatchdog watchdog;
    RealWorld world;
    platform::ConsoleMessageBox messages;
    NoFileDialog dialog;
    Runtime runtime;
};

// Says why an output cannot be used, as a bad option.
void sayOutputErrors(platform::MessageSink& sink, const std::vector<NetworkOutputs::Error>& errors)
{
    for (const auto& error : errors) {
        // The reason may begin by quoting the address; it is said once.
        const std::string quoted = "\"" + error.address + "\": ";
        const bool quotes = error.reason.rfind(quoted, 0) == 0;
        sink.say(messages::consoleText(
            "--" + error.kind + " " + error.address, quotes ? error.reason.substr(quoted.size()) : error.reason));
    }
}

} // namespace

int runHeadless(int argc, char** argv, const Options& options)
{
    QCoreApplication application(argc, argv);
    // First, so that a signal during the start is not lost: it waits for the loop.
    platform::QtQuitSignals quitSignals;
    // Said before the event loop runs, so written as they come.
    platform::StreamMessageSink sink;
    // Checked before anything is opened or sent: too many outputs is a bad option.
    if (options.tcp.size() + options.udp.size() > NetworkOutputs::kMaxOutputs) {
        sink.say(messages::consoleText(options.udp.empty() ? "--tcp" : "--udp",
            "at most " + std::to_string(NetworkOutputs::kMaxOutputs) + " network outputs (--tcp and --udp together); "
                + std::to_string(options.tcp.size() + options.udp.size()) + " given"));
        return 2;
    }
    // A scenario that cannot be read is a bad option too, said before any
    // name is looked up.
    std::optional<scenario::Scenario> script;
    if (options.scenario) {
        auto loaded = loadScenario(*options.scenario);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            sink.say(*error);
            return 2;
        }
        script = std::get<scenario::Scenario>(std::move(loaded));
    }
    // Names are looked up while the loop runs, so that a quit signal ends the
    // wait at once; nothing is opened or sent until every output is open.
    NetworkOutputs outputs(options.tcp, options.udp);
    // A mistake in a numeric address is said at once, without waiting for
    // the names.
    if (!outputs.errors().empty()) {
        sayOutputErrors(sink, outputs.errors());
        return 2;
    }
    quitSignals.onQuit = [](int) { QCoreApplication::exit(0); };
    std::unique_ptr<HeadlessRun> run;
    outputs.whenSettled([&] {
        // A name that does not resolve is a bad option too.
        if (!outputs.errors().empty()) {
            sayOutputErrors(sink, outputs.errors());
            QCoreApplication::exit(2);
            return;
        }
        auto line = openSerialLine(options, sink);
        if (!line) {
            QCoreApplication::exit(1);
            return;
        }
        // The runtime takes the quit signals over from here.
        run = std::make_unique<HeadlessRun>(options, outputs, std::move(*line), quitSignals, script);
        Runtime& runtime = run->runtime;
        // The port last used in the window stays the default without one.
        WindowPlacement unusedPlacement;
        readSettings(runtime.settings(), runtime.state(), unusedPlacement);
        applyOptions(options, runtime.state(), runtime.receiver());
        runtime.start();
    });
    return QCoreApplication::exec();
}

} // namespace korvane::app
