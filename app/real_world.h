#pragma once

#include <memory>
#include <unistd.h>

#include "app/echo_stream.h"
#include "app/network_outputs.h"
#include "app/runtime.h"
#include "app/standard_error_sink.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/posix_system_clock.h"
#include "platform/posix/posix_text_files.h"
#include "platform/posix/seeded_random_source.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_timer.h"
#include "settings/settings_file.h"

namespace korvane::app {

// The parts of a run that are the same in both modes, the real ones: the
// pacing timer, the clock, the files, the settings file in the working
// directory, the event loop and standard error (never waited for). A QCoreApplication must
// exist; it must outlive the Runtime it builds parts for.
struct RealWorld {
    RealWorld(const Options& options, NetworkOutputs& networkOutputs)
        : terminal(options.headless && ::isatty(STDERR_FILENO) == 1 && !(options.echo && ::isatty(STDOUT_FILENO) == 1))
        , outputs(networkOutputs)
    {
        if (options.echo)
            echo = std::make_unique<EchoStream>();
    }

    RuntimeParts parts(SerialLine line, platform::MessageBox& messages, platform::FileDialog& dialog,
        platform::QuitRequests& quitRequests, platform::ShutdownWatchdog& watchdog)
    {
        return RuntimeParts { timer, clock, random, files, store, messages, dialog, std::move(line), outputs,
            echo.get(), quitRequests, &watchdog, loop, sink, [] { return std::make_unique<platform::QtTimer>(); },
            terminal };
    }

    platform::QtTimer timer;
    platform::SystemClock clock;
    platform::SeededRandomSource random;
    platform::PosixTextFiles files;
    platform::PosixSettingsStore store { settingsFileName };
    platform::QtEventLoop loop;
    // Standard error is a terminal a person watches (headless), and no echo
    // runs onto a terminal (it would be written into the line): a status
    // line shows the progress there.
    bool terminal;
    StandardErrorSink sink { terminal };
    NetworkOutputs& outputs;
    std::unique_ptr<EchoStream> echo;
};

} // namespace korvane::app
