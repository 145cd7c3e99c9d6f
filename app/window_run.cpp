#include "app/window_run.h"

#include <QApplication>
#include <QTimer>

#include "app/apply_options.h"
#include "app/quit_signals.h"
#include "app/runtime.h"
#include "app/serial_line.h"
#include "app/shutdown_deadline.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "ui/form1.h"

namespace korvane::app {

int runWindow(int argc, char** argv, const Options& options)
{
    QApplication application(argc, argv);
    // The program ends when its shutdown is done, not when the window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    Form1* shown = nullptr;
    Runtime* running = nullptr;
    bool quitBySignal = false;
    bool unloaded = false;
    QuitSignals quitSignals([&](int) {
        quitBySignal = true;
        // After the window has gone (a message about the settings may still
        // be up), the signal ends the rest of the shutdown.
        if (unloaded && running)
            running->end(0);
        else if (shown)
            shown->quit();
    });
    auto line = openSerialLine(options);
    if (!line)
        return 1;
    ShutdownDeadline deadline(line->removeLink);
    platform::QtMessageBox messages;
    platform::QtFileDialog fileDialog;
    Runtime runtime(options, std::move(*line), messages, fileDialog);
    running = &runtime;

    Form1 form(runtime.state(), runtime.transmission(), runtime.settings());
    // The port error and the file dialog are modal to the window, over it.
    messages.setParentWindow(&form);
    fileDialog.setParentWindow(&form);
    // The command line speaks after the settings file, as a user would.
    applyOptions(options, runtime.state());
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
    shown = &form;

    form.show();
    if (options.send)
        QTimer::singleShot(0, &form, [&runtime] { runtime.transmission().send(); });
    return QApplication::exec();
}

} // namespace korvane::app
