#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nmea/output_form.h"

namespace korvane::app {

// What the command line asks for. Values that set a field or scroll bar are
// kept as the user would type or choose them in the window.
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool listPorts = false; // print the ports, their devices and the USB adapters

    std::optional<std::string> port; // as typed in the port field, "1".."15"
    std::optional<std::string> device; // send here instead of the port's device
    bool virtualPort = false; // create a pseudo-terminal and send there
    std::optional<std::string> virtualLink; // a symbolic link to it

    std::optional<std::string> interval; // ms, as typed in the interval field
    std::optional<std::string> file; // play this file instead of simulating
    // As the cycle reads them: blanks around dropped, the letter upper case.
    std::optional<std::string> latitude; // "N5352.082"
    std::optional<std::string> longitude; // "E01043.120"
    std::optional<int> course; // 1..360
    std::optional<int> speed; // km/h, 0..250
    std::optional<int> satellites; // 0..12
    std::optional<double> hdop; // 0..10 in steps of 0.5
    std::optional<int> altitude; // m, -2000..2000 in steps of 10

    bool send = false; // start a transmission at once (window mode)
    std::optional<long> count; // stop after this many cycles or lines
    bool echo = false; // print every sentence sent (headless)

    // How the simulated cycle is written; unset: as Korvane.ini says, else classic.
    std::optional<nmea::Dialect> dialect;
    std::optional<std::vector<nmea::SentenceType>> sentences;
    std::optional<std::string> talker; // of the position sentences
    bool markSimulated = false;
    std::optional<int> baud; // the line's speed, one of platform::kLineSpeeds
    bool waitForConsumer = false; // send nothing until a consumer is there
    std::optional<std::string> scenario; // run this scenario file (TOML) instead of the plain simulation
    std::optional<std::uint64_t> seed; // for the scenario's faults
    std::optional<std::int64_t> startTime; // the scenario's start, seconds since 1970 UTC
    bool fast = false; // the scenario's time as fast as the outputs take it
    // How a recording is played (see app/playback_options.h).
    std::optional<bool> recordedPace; // --pace recorded (true) or interval
    std::optional<double> rate; // --rate: 0.1-1000; 0.0 for "max"
    bool loop = false;
    std::optional<long long> from, to; // --from, --to: recorded UTC, ms of the day
    bool retime = false;

    std::vector<std::string> tcp; // "[ADDR:]PORT": serve the stream over TCP
    std::vector<std::string> udp; // "HOST:PORT": send the stream as datagrams

    // Headless with network outputs and no serial line asked for: the stream
    // goes to the network alone.
    bool networkOnly() const { return headless && !port && !device && !virtualPort && (!tcp.empty() || !udp.empty()); }
};

// A message that names the offending option.
struct OptionError {
    std::string message;
};

std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& arguments);

std::string usageText();

} // namespace korvane::app
