#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/network_address.h"
#include "platform/serial_port.h"

namespace korvane::app {

// The network outputs of a run: a TCP server for each "[ADDR:]PORT" and a UDP
// sender for each "HOST:PORT", open from the start of the run to its end, so
// that a client may connect at any time. Each keeps its own backlog; what
// they have to say (clients coming and going, falling behind) goes to
// `notices`, one line each.
class NetworkOutputs {
public:
    // Names are looked up here, before the event loop runs: a lookup may wait.
    // An output that cannot be opened is left out, and `errors` says why.
    NetworkOutputs(const std::vector<std::string>& tcp, const std::vector<std::string>& udp, std::ostream& notices);
    ~NetworkOutputs();
    NetworkOutputs(const NetworkOutputs&) = delete;
    NetworkOutputs& operator=(const NetworkOutputs&) = delete;

    // An output that could not be opened: "tcp" or "udp", what the user
    // wrote, and why.
    struct Error {
        std::string kind;
        std::string address;
        std::string reason;
    };
    const std::vector<Error>& errors() const { return errors_; }
    std::vector<platform::SerialPort*> ports() const;
    bool empty() const { return outputs_.empty(); }

    // Gives every client what waits for it (bounded), closes every output, and
    // calls `closed` once all have closed (possibly before it returns).
    void close(std::function<void()> closed);

private:
    template <typename Output>
    void open(const std::string& kind, const std::string& address, const platform::AddressParse& parsed);
    void add(std::unique_ptr<platform::SerialPort> output, const std::string& name);
    void oneClosed();

    std::ostream& notices_;
    std::vector<std::unique_ptr<platform::SerialPort>> outputs_;
    std::vector<Error> errors_;
    std::function<void()> closed_;
    std::size_t stillOpen_ = 0;
    bool closing_ = false;
};

} // namespace korvane::app
