#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/sentence_reading.h"
#include "nmea/simulated_receiver.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/output.h"
#include "platform/serial_line.h"
#include "platform/text_files.h"
#include "platform/timer.h"
#include "state/window_state.h"
#include "transmission/sentence_source.h"

namespace korvane {

// What a transmission reaches the world through. Every part must outlive the
// Transmission; it takes over the timer's onTick and the line's onClosed and
// onFailure.
struct TransmissionParts {
    platform::SerialLine& port;
    platform::Timer& timer;
    Clock& clock;
    RandomSource& random;
    platform::LineStreams& files;
    platform::MessageBox& messages;
    platform::FileDialog& fileDialog;
    // The device behind a port number (1 to 15).
    std::function<std::string(int port)> deviceForPort;
    // Further outputs (network servers and senders), open for the whole run:
    // each gets every sentence the line takes, and every simulated sentence
    // the line holds back. Each keeps its own backlog, so none of them holds
    // back, delays or ends the line or the others. A played recording is one
    // stream paced by the line: a line of it reaches the outputs when the
    // line takes it, so no output ever misses one. The transmission neither
    // opens nor closes them, and leaves their callbacks alone.
    std::vector<platform::Output*> outputs = {};
    // The simulated receiver the simulation sends from; it keeps its place
    // and model between transmissions. None: the transmission keeps its own.
    nmea::SimulatedReceiver* receiver = nullptr;
    // Makes the source a simulated transmission sends from (a scripted run,
    // say). None: one cycle of the receiver every pacing interval.
    std::function<std::unique_ptr<SentenceSource>(nmea::SimulatedReceiver&, Clock&, RandomSource&, ReadingReport)>
        makeSimulationSource = {};
    // Makes the source a playback reads the opened file through (its own
    // pace, a loop, a seek). None: one line every pacing interval.
    std::function<std::unique_ptr<SentenceSource>(std::unique_ptr<platform::LineStream>, ReadingReport)>
        makePlaybackSource = {};
};

// How the last transmission ended.
enum class TransmissionEnd {
    None, // none has ended yet
    Normal, // Stop, end of file, an empty file, the count limit
    PortError, // the port entry names no port, or the port did not open
    FileError, // the NMEA file could not be opened or read
    DeviceFailure, // the device went away or refused writes
    UnexpectedError // a part threw; the transmission was ended cleanly
};

// The transmission and file playback as a state machine over the window
// state, advanced by button events, timer ticks and the line's reports.
// Nothing here blocks, and no exception leaves a handler. It must not be
// destroyed from inside its own onSent or onFinished.
//
// When the line falls behind (see line_guard.h), the window state's
// lineOverloaded is set as OverloadRule (line_guard.h) says, steady rather
// than with every write, and nothing goes out in part. A simulated cycle goes out whole or is held back whole (a
// write the line refuses holds back the rest of its cycle); held-back
// sentences are still reported to onReading, so the window follows the
// track. A played line is never dropped:
// it waits until the line takes it, and the pacing slips. A reader that stops
// reading is such a line, never an end: only the line's onFailure ends a
// transmission with an error. Only what the line accepted is logged, passed
// to onSent and counted.
//
// Its whole behaviour, event by phase (the phases are TransmissionPhase;
// "release" stops the timer, drops the source and begins the line's
// draining close; "end" is release, then Closing; "fail" is release, then
// Acknowledging with a message on screen; "-" ignores the event):
//
//  event \ phase  | Idle            | Running         | Stopping   | Closing        | Acknowledging
//  ---------------+-----------------+-----------------+------------+----------------+-----------------
//  Send           | open the line:  | -               | -          | remember: Send | -
//                 | Running; no     |                 |            | once the line  |
//                 | line, file:fail;|                 |            | has closed     |
//                 | empty file: end |                 |            |                |
//  Stop           | -               | Stopping        | -          | -              | -
//  tick           | -               | a cycle or line;| one more,  | -              | -
//                 |                 | its end: end;   | then end   |                |
//                 |                 | read error: fail|            |                |
//  Quit           | (*)             | release, Idle   | release,   | Idle (*)       | Idle (*)
//                 |                 | (*)             | Idle (*)   |                |
//  line closed    | (*)             | (*)             | (*)        | Idle,          | Idle, onFinished
//                 |                 |                 |            | onFinished; a  | if acknowledged
//                 |                 |                 |            | remembered Send|
//                 |                 |                 |            | starts         |
//  line failed    | -               | fail            | fail       | -              | -
//  message        | -               | -               | -          | -              | acknowledged;
//  acknowledged   |                 |                 |            |                | Idle, onFinished
//                 |                 |                 |            |                | if line closed
//  file chosen    | the next Send plays it (in every phase; cancelled: the last choice stands)
//
// (*) Quit's `closed` is called once the line has closed: at once when no
// close is outstanding, otherwise when "line closed" comes (in any phase).
// Quit voids a message still on screen: its acknowledgement then changes
// nothing.
class Transmission {
public:
    Transmission(WindowState& state, TransmissionParts parts);
    ~Transmission();
    Transmission(const Transmission&) = delete;
    Transmission& operator=(const Transmission&) = delete;

    // Button events.
    void send(); // "Senden"
    void stop(); // "Stop"
    void loadFile(); // "Datei laden"
    // "Beenden" and the close box: stops the timer, writes out what the port
    // holds and closes port and file. Shows nothing and raises no onFinished;
    // the caller saves the settings and ends the program once `closed` is
    // called, which is when the port has reported that it closed (about a
    // second at most; possibly before quit() returns). Idempotent: every
    // call's `closed` is called once.
    void quit(std::function<void()> closed = {});

    TransmissionEnd lastEnd() const;

    // Ends the transmission by itself (as a Stop at the right moment) after
    // this many cycles (simulation) or lines (playback); nothing = no limit.
    // A limit below 1 counts as 1: the first cycle or line always goes out.
    void setCountLimit(std::optional<long> count);
    // Overrides the mapped device for every port number.
    void setDeviceOverride(std::optional<std::string> device);

    // Every sentence or line just written to the port, without CR LF.
    std::function<void(const std::string&)> onSent;
    // A piece of a sentence written to the port without a line end (a
    // scripted cut), as the port took it; onSent is not raised for it.
    std::function<void(const std::string&)> onSentPiece;
    // What each simulated sentence says once it is built (sent or held
    // back), and each played line before it is first offered to the port.
    std::function<void(const nmea::Reading&)> onReading;
    // The transmission has ended (Stop, end of file, count, port error,
    // device failure, file error), the port has closed and the window is idle
    // again.
    std::function<void()> onFinished;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korvane
