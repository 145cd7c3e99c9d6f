#pragma once

#include <memory>
#include <string>

#include "app/echo_stream.h"
#include "app/network_outputs.h"
#include "app/options.h"
#include "app/overload_report.h"
#include "app/reported_settings_store.h"
#include "app/serial_line.h"
#include "nmea/simulated_receiver.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/posix_system_clock.h"
#include "platform/posix/posix_text_files.h"
#include "platform/posix/seeded_random_source.h"
#include "platform/qt/qt_timer.h"
#include "state/window_state.h"
#include "transmission/transmission.h"
#include "ui/receiver_controls.h"

namespace korvane::app {

// One run of Korvane, wired the same with and without the window: the state,
// the parts of the world the transmission reaches, the echo and how the run
// ends. A QCoreApplication must exist.
//
// Headless, the run ends with the transmission (status 0 at a normal end, 1
// otherwise), and the line falling behind and catching up is said on
// standard error. With --echo, a sentence the output refuses ends the run
// like Quit, with status 1.
class Runtime {
public:
    // `messages` and `dialog` are the mode's own: the console's or the window's.
    // `outputs` (network servers and senders) get the same stream as the
    // line, and outlive the Runtime.
    Runtime(const Options& options, SerialLine line, NetworkOutputs& outputs, platform::MessageBox& messages,
        platform::FileDialog& dialog);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    WindowState& state() { return state_; }
    nmea::SimulatedReceiver& receiver() { return receiver_; }
    Transmission& transmission() { return *transmission_; }
    ReportedSettingsStore& settings() { return settings_; }

    // Ends the run as Quit does: the transmission stops, the port drains and
    // closes, the network outputs give their clients what waits for them and
    // close, and then the event loop ends with the status. Only the first
    // call decides when; a later one can still raise the status.
    void end(int status);

private:
    const Options options_;
    WindowState state_;
    nmea::SimulatedReceiver receiver_;
    // The window's controls drive the receiver; headless, the options alone.
    std::unique_ptr<ReceiverControls> receiverControls_;
    platform::QtTimer timer_;
    platform::SystemClock clock_;
    platform::SeededRandomSource random_;
    platform::PosixTextFiles files_;
    platform::PosixSettingsStore fileStore_;
    ReportedSettingsStore settings_;
    SerialLine line_;
    NetworkOutputs& outputs_;
    int stillClosing_ = 0;
    std::unique_ptr<Transmission> transmission_;
    int status_ = 0;
    bool ending_ = false;
    std::unique_ptr<EchoStream> echo_;
    std::unique_ptr<OverloadReport> overloadReport_;
};

} // namespace korvane::app
