#pragma once

#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/output_fan_out.h"
#include "platform/posix/network_address.h"

namespace korvane::platform {

// The network outputs of a run, as one output: a TCP server for each
// "[ADDR:]PORT" and a UDP sender for each "HOST:PORT", open from the start of
// the run to its end, so that a client may connect at any time.
class NetworkOutputs {
public:
    // Names are looked up here, before the event loop runs: a lookup may wait.
    // An output that cannot be opened is left out, and errors() says why.
    NetworkOutputs(EventLoop& loop, const std::vector<std::string>& tcp, const std::vector<std::string>& udp);

    // An output that could not be opened: "tcp" or "udp", what the user
    // wrote, and why.
    struct Error {
        std::string kind;
        std::string address;
        std::string reason;
    };
    const std::vector<Error>& errors() const { return errors_; }
    // Every output that opened; their notices come out of its onNotice.
    OutputFanOut& outputs() { return outputs_; }
    const OutputFanOut& outputs() const { return outputs_; }

private:
    template <typename Output>
    void open(EventLoop& loop, const std::string& kind, const std::string& address, const AddressParse& parsed);

    OutputFanOut outputs_;
    std::vector<Error> errors_;
};

} // namespace korvane::platform
