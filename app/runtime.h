#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/overload_notices.h"
#include "app/progress_tracker.h"
#include "app/reported_settings_store.h"
#include "app/run_outputs.h"
#include "app/sentence_echo.h"
#include "app/serial_line.h"
#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/simulated_receiver.h"
#include "platform/close_group.h"
#include "platform/event_loop.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/message_sink.h"
#include "platform/notice_report.h"
#include "platform/quit_requests.h"
#include "platform/settings_store.h"
#include "platform/shutdown_watchdog.h"
#include "platform/text_files.h"
#include "platform/timer.h"
#include "state/window_state.h"
#include "transmission/transmission.h"

namespace korvane::app {

// What a run reaches the world through: the mode's own message box and file
// dialog (the console's or the window's), the line, the further outputs, the
// echo and the event loop. Every part must outlive the Runtime.
struct RuntimeParts {
    platform::Timer& timer;
    Clock& clock;
    RandomSource& random;
    platform::LineStreams& files;
    platform::SettingsStore& settingsStore;
    platform::MessageBox& messages;
    platform::FileDialog& fileDialog;
    SerialLine line;
    // Get the same stream as the line.
    RunOutputs& outputs;
    SentenceEcho* echo; // none without --echo
    platform::QuitRequests& quitRequests;
    platform::ShutdownWatchdog* watchdog; // none: no last resort
    platform::EventLoop& loop;
    // The person at the terminal: notices, problems of the settings file and
    // the echo.
    platform::MessageSink& sink;
    // A fresh single-shot timer, for the quiet periods of notices.
    std::function<std::unique_ptr<platform::Timer>()> makeTimer;
    // The sink shows a status line (headless, standard error a terminal):
    // a playback's progress is kept up to date there.
    bool progressLine = false;
    // Makes the source of a simulated transmission (a scenario); none: the
    // plain simulation.
    decltype(TransmissionParts::makeSimulationSource) makeSimulationSource = {};
};

// One run of Korvane, wired the same with and without the window: the state,
// the transmission over the parts, the echo and how the run ends.
//
// Headless, the run ends with the transmission: status 0 at a normal end, 1
// after a port, file or device problem; a quit request ends it as Quit does
// with status 0; a failed echo ends it with status 1. The line falling behind
// and keeping up again is said through the sink, a few seconds apart at most.
//
// In both modes the outputs' and the echo's notices (clients coming and
// going, a client or reader falling behind, datagrams refused) are said
// through the sink the same way: an event at once, a state at most once a
// period with a count.
class Runtime {
public:
    Runtime(const Options& options, RuntimeParts parts);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    WindowState& state() { return state_; }
    nmea::SimulatedReceiver& receiver() { return receiver_; }
    Transmission& transmission() { return *transmission_; }
    ReportedSettingsStore& settings() { return settings_; }

    // Starts the transmission as Send does, from the loop. With
    // --wait-for-consumer nothing is sent (and the recording's clock does not
    // start) until a consumer is there: the line's (a program opening the
    // virtual port; a device counts as read from at once) or a TCP client's.
    // Where nothing can tell (datagrams alone), it starts at once. Waiting
    // is said once through the sink; a Quit meanwhile ends the wait.
    void start();

    // Ends the run as Quit does: the transmission stops and its port drains
    // and closes, the outputs give their clients what waits for them and
    // close, the echo gives its reader what waits, and once all are done the
    // event loop ends with the status. Only the first call decides when; a
    // later one can still raise the status.
    void end(int status);

    // What a quit request does instead of end(0): the window asks the form
    // to quit as "Beenden" does. The watchdog is started either way.
    std::function<void()> onQuitRequested;

    // With a window: where the playback stands, a few times a second (the
    // line number, 0 as a playback begins, and the newest recorded UTC time,
    // "" for none yet).
    std::function<void(long line, const std::string& recorded)> onPlaybackPosition;

private:
    std::string deviceForPort(int port);
    std::string lineName() const;
    bool consumerPresent() const;
    std::string whereConsumersAreSeen() const;
    void consumerArrived();

    const Options options_;
    RuntimeParts parts_;
    WindowState state_;
    nmea::SimulatedReceiver receiver_;
    ReportedSettingsStore settings_;
    std::string device_; // the line's device as last looked up
    // Says every notice of the run: the line's overload (headless), the
    // outputs' and the echo's.
    std::unique_ptr<platform::NoticeReport> notices_;
    // Follows a playback: the window's, or headless on a terminal.
    std::unique_ptr<ProgressTracker> progress_;
    std::unique_ptr<Transmission> transmission_;
    std::unique_ptr<OverloadNotices> overload_;
    // The line, the outputs and the echo closing at the end.
    std::unique_ptr<platform::CloseGroup> closing_;
    int status_ = 0;
    bool ending_ = false;
    bool waitingForConsumer_ = false;
    int startedSubscription_ = 0;
};

} // namespace korvane::app
