#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "state/window_state.h"
#include "transmission/transmission.h"
#include "ui/reading_display.h"
#include "ui/receiver_controls.h"

namespace korvane::testing {

// The program's wiring of the window to the simulated receiver and the
// transmission, without the Qt window: the controls drive the receiver, and
// every reading the transmission reports is shown in the window state.
struct WindowOverFakes {
    explicit WindowOverFakes(std::vector<float> randoms = { 0.5f })
        : random(std::move(randoms))
    {
        tx.onReading = [this](const nmea::Reading& reading) { showReading(reading, state); };
        tx.onFinished = [this] { ++finished; };
    }

    WindowState state;
    platform::FakeSerialPort port;
    platform::FakeTimer timer;
    platform::FakeClock clock; // 12:35:19 on 10 October 2004
    platform::ScriptedRandomSource random;
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    nmea::SimulatedReceiver receiver;
    ReceiverControls controls { state, receiver };
    Transmission tx { state,
        { port, timer, clock, random, files, messages, dialog,
            [](int n) { return "/dev/ttyS" + std::to_string(n - 1); }, {}, &receiver } };
    int finished = 0; // onFinished calls

    // The line takes what was written and says what it has to say (a close
    // finished), then the timer ticks.
    bool tick()
    {
        port.drain();
        port.deliver();
        return timer.fire();
    }
};

} // namespace korvane::testing
