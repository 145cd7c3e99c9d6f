#pragma once

#include <memory>
#include <string>

#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "transmission/transmission.h"
#include "ui/form1.h"
#include "ui/receiver_controls.h"

namespace korvane::testing {

// The window over fakes, its controls driving the simulated receiver as in
// the program: a port that takes everything, a timer the test
// fires, files and settings in memory. The message box and file dialog are
// fakes unless a test needs the real ones.
template <typename Messages = platform::FakeMessageBox, typename Dialog = platform::FakeFileDialog> struct Form1Rig {
    Form1Rig()
    {
        transmission.onFinished = [this] { ++finished; };
    }

    // Creates the window (not shown yet) over the state and transmission.
    void create() { form = std::make_unique<Form1>(state, transmission, settings); }

    WindowState state;
    platform::FakeSerialPort port;
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.25f, 0.75f } };
    platform::FakeTextFiles files;
    platform::FakeSettingsStore settings;
    Messages messages;
    Dialog dialog;
    nmea::SimulatedReceiver receiver;
    ReceiverControls receiverControls { state, receiver };
    Transmission transmission { state,
        { port, timer, clock, random, files, messages, dialog, [](int n) { return "/dev/fake" + std::to_string(n); },
            {}, &receiver } };
    int finished = 0; // onFinished calls
    std::unique_ptr<Form1> form;
};

} // namespace korvane::testing
