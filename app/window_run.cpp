#include "app/window_run.h"

#include <QApplication>

#include "app/apply_options.h"
#include "app/network_outputs.h"
#include "app/output_form_choice.h"
#include "app/playback_options.h"
#include "app/real_world.h"
#include "app/run_window.h"
#include "app/runtime.h"
#include "app/scenario_setup.h"
#include "app/serial_line.h"
#include "platform/line_rate.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/posix_shutdown_watchdog.h"
#include "platform/posix/stream_message_sink.h"
#include "platform/problem_texts.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_quit_signals.h"
#include "settings/baud_line.h"
#include "settings/output_lines.h"
#include "settings/playback_lines.h"
#include "settings/settings_file.h"
#include "ui/qt_german.h"

namespace korvane::app {
namespace {

// A Baud= line that names no speed is said on the console, as other
// problems before the window exists are, and the line keeps its default.
std::optional<int> lineSpeedFromSettings(const std::vector<std::string>& lines, platform::MessageSink& console)
{
    const BaudLine found = baudLineFrom(lines);
    if (found.invalid)
        console.say(messages::consoleText(std::string(settingsFileName) + ": Baud=" + *found.invalid,
            "not a line speed (" + platform::lineSpeedsText() + "); the line runs at "
                + std::to_string(platform::kDefaultLineSpeed) + " baud"));
    return found.baud;
}

} // namespace

int runWindow(int argc, char** argv, const Options& options)
{
    QApplication application(argc, argv);
    // The program ends when its shutdown is done, not when the window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and menus speak German, as the window does; without
    // the catalogue they stay English and the window works all the same.
    widgets::installQtGerman(application);
    // First, so that a signal during the start is not lost: it waits for the loop.
    platform::QtQuitSignals quitSignals;
    // Before the window exists, a problem can only be said on the console.
    platform::StreamMessageSink console;
    std::optional<scenario::Scenario> script;
    if (options.scenario) {
        auto loaded = loadScenario(*options.scenario);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            console.say(*error);
            return 2;
        }
        script = std::get<scenario::Scenario>(std::move(loaded));
    }
    platform::PosixSettingsStore store(settingsFileName);
    const std::vector<std::string> settingsFileLines = readAllLines(store);
    // The line's speed: the command line's, else the settings file's.
    Options lineOptions = options;
    if (!lineOptions.baud)
        lineOptions.baud = lineSpeedFromSettings(settingsFileLines, console);
    auto line = openSerialLine(lineOptions, console);
    if (!line)
        return 1;
    platform::PosixShutdownWatchdog watchdog(line->removeLink);
    platform::QtMessageBox messages;
    platform::QtFileDialog fileDialog;
    // The settings file's outputs, then the command line's.
    OutputLines wanted = outputLinesFrom(settingsFileLines);
    wanted.tcp.insert(wanted.tcp.end(), options.tcp.begin(), options.tcp.end());
    wanted.udp.insert(wanted.udp.end(), options.udp.begin(), options.udp.end());
    NetworkOutputs outputs(wanted.tcp, wanted.udp);
    // How a recording plays: the command line, then the settings file's lines.
    Options withSettings = options;
    std::vector<std::string> playbackProblems;
    addPlaybackLines(withSettings, playbackLinesFrom(settingsFileLines), playbackProblems);
    for (const auto& problem : playbackProblems)
        console.say(messages::consoleText(settingsFileName, problem));
    RealWorld world(withSettings, outputs);
    RuntimeParts parts = world.parts(std::move(*line), messages, fileDialog, quitSignals, watchdog);
    // Every Send runs the scenario from its start; the controls follow it.
    if (script)
        parts.makeSimulationSource = scenarioSourceMaker(*script, withSettings);
    Runtime runtime(withSettings, std::move(parts));

    // The window's controls drive the receiver; headless, the options alone.
    RunWindow window(runtime, script.has_value());
    Form1& form = window.form();
    bool quitBySignal = false;
    bool unloaded = false;
    runtime.onQuitRequested = [&] {
        quitBySignal = true;
        // After the window has gone (a message about the settings may still
        // be up), the signal ends the rest of the shutdown.
        if (unloaded)
            runtime.end(0);
        else
            form.quit();
    };
    // The port error and the file dialog are modal to the window, over it.
    messages.setParentWindow(&form);
    fileDialog.setParentWindow(&form);
    // The command line speaks after the settings file, as a user would.
    const std::vector<std::string> unreadableForm
        = applyOutputFormLines(outputFormLinesFrom(settingsFileLines), runtime.receiver().form());
    applyOptions(options, runtime.state(), runtime.receiver());
    QObject::connect(&form, &Form1::unloaded, &application, [&] {
        unloaded = true;
        const std::string& problem = runtime.settings().problem();
        // A user who closed the window is told; a signal has nobody to tell.
        if (problem.empty() || quitBySignal) {
            runtime.end(0);
            return;
        }
        messages.showCritical(
            "Korvane.ini", "Die Einstellungen wurden nicht gespeichert:\n" + problem, [&runtime] { runtime.end(0); });
    });

    form.show();
    // An output that cannot be opened costs the user nothing else: the line
    // and the other outputs work, and the box says which one is missing.
    // Said once every name has been looked up; the window works meanwhile.
    outputs.whenSettled([&] {
        std::string outputErrors;
        for (const auto& error : outputs.errors())
            outputErrors
                += "\n" + std::string(error.kind == "tcp" ? "TCP " : "UDP ") + error.address + ": " + error.reason;
        if (outputs.unused() > 0)
            outputErrors += "\nMehr als " + std::to_string(NetworkOutputs::kMaxOutputs) + " Ausgaben: die letzten "
                + std::to_string(outputs.unused()) + " bleiben in Korvane.ini, werden aber nicht benutzt.";
        if (!outputErrors.empty())
            messages.showCritical(
                "Ausgabe richtig?", "Diese Netzwerk-Ausgaben konnten nicht geöffnet werden:" + outputErrors, [] {});
    });
    // A line that names no known form leaves the cycle as it was.
    std::string formErrors;
    for (const auto& line : unreadableForm)
        formErrors += "\n" + line;
    if (!formErrors.empty())
        messages.showCritical("Korvane.ini", "Diese Zeilen wurden nicht verstanden:" + formErrors, [] {});
    if (options.send)
        runtime.start();
    return QApplication::exec();
}

} // namespace korvane::app
