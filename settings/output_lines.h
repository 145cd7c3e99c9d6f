#pragma once

#include <string>
#include <vector>

namespace korvane {

// Network outputs named in the settings file, one a line after the five
// settings, as the port-device lines are: "TCP=[ADDR:]PORT" for a server
// that every client may read ("TCP=127.0.0.1:10110"), "UDP=HOST:PORT" for
// datagrams ("UDP=127.0.0.1:10111"). Keys are matched exactly, at the start
// of the line; the value is kept as written, blanks and a CR at its end cut.
struct OutputLines {
    std::vector<std::string> tcp;
    std::vector<std::string> udp;

    bool empty() const { return tcp.empty() && udp.empty(); }
};

OutputLines outputLinesFrom(const std::vector<std::string>& lines);

// Whether the settings file keeps `line` when it is written again.
bool isOutputLine(const std::string& line);

} // namespace korvane
