#pragma once

#include <optional>
#include <string>

#include "nmea/simulated_receiver.h"

namespace korvane::nmea {

// Values set on the simulated receiver from outside it (the command line, a
// scenario's start or event), each as the command line takes it; a value
// not given leaves the receiver's own.
struct ReceiverSettings {
    std::optional<std::string> latitude; // "N5352.082"
    std::optional<std::string> longitude; // "E01043.120"
    std::optional<int> speedKmh; // 0..250
    std::optional<int> course; // 1..360
    std::optional<int> satellites; // 0..12
    std::optional<double> hdop; // 0..10
    std::optional<int> altitudeMetres; // -2000..2000
};

// Sets every value given. The position goes in as if typed into its field,
// so the receiver keeps exactly the position the text names.
void applySettings(const ReceiverSettings& settings, SimulatedReceiver& receiver);

} // namespace korvane::nmea
