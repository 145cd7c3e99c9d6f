#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/network_outputs.h"
#include "platform/qt/qt_event_loop.h"

namespace korvane::app {

// The network outputs of a run (see platform::NetworkOutputs), with what they
// have to say printed on `notices`, one line each: "korvane: SUBJECT: TEXT".
class NetworkOutputs {
public:
    NetworkOutputs(const std::vector<std::string>& tcp, const std::vector<std::string>& udp, std::ostream& notices);
    NetworkOutputs(const NetworkOutputs&) = delete;
    NetworkOutputs& operator=(const NetworkOutputs&) = delete;

    using Error = platform::NetworkOutputs::Error;
    const std::vector<Error>& errors() const { return network_.errors(); }
    // For the transmission: each gets the stream.
    std::vector<platform::Output*> outputs() const { return network_.outputs().members(); }
    bool empty() const { return network_.outputs().empty(); }

    // Gives every client what waits for it (bounded), closes every output, and
    // calls `closed` from the event loop once all have closed.
    void close(std::function<void()> closed);

private:
    platform::QtEventLoop loop_;
    platform::NetworkOutputs network_;
};

} // namespace korvane::app
