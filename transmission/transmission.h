#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/random_source.h"
#include "platform/serial_port.h"
#include "platform/text_files.h"
#include "platform/timer.h"
#include "window/window_state.h"

namespace korvane {

// What a transmission reaches the world through.
struct TransmissionParts {
    platform::SerialPort& port;
    platform::Timer& timer;
    platform::Clock& clock;
    platform::RandomSource& random;
    platform::TextFiles& files;
    platform::MessageBox& messages;
    platform::FileDialog& fileDialog;
    // The device behind a port number (1 to 15).
    std::function<std::string(int port)> deviceForPort;
};

// The transmission and file playback as a state machine over the window
// state, advanced by button events and timer ticks. Nothing here blocks.
class Transmission {
public:
    Transmission(WindowState& state, TransmissionParts parts);
    ~Transmission();
    Transmission(const Transmission&) = delete;
    Transmission& operator=(const Transmission&) = delete;

    // Button events.
    void send();      // "Senden"
    void stop();      // "Stop"
    void loadFile();  // "Datei laden"
    // "Beenden" and the close box: writes out what the port holds, closes
    // port and file. The caller saves the settings and ends the program.
    void quit();

    bool running() const;

    // Ends the transmission by itself (as a Stop at the right moment) after
    // this many cycles (simulation) or lines (playback); nothing = no limit.
    void setCountLimit(std::optional<long> count);
    // Overrides the mapped device for every port number.
    void setDeviceOverride(std::optional<std::string> device);

    // Every sentence or line just written to the port, without CR LF.
    std::function<void(const std::string&)> onSent;
    // The transmission has ended (Stop, end of file, count, port error,
    // device failure) and the window is idle again.
    std::function<void()> onFinished;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korvane
