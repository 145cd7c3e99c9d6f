#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/run_outputs.h"
#include "platform/qt/network_outputs.h"
#include "platform/qt/qt_event_loop.h"

namespace korvane::app {

// The network outputs of a run (see platform::NetworkOutputs) on the Qt
// event loop.
class NetworkOutputs : public RunOutputs {
public:
    NetworkOutputs(const std::vector<std::string>& tcp, const std::vector<std::string>& udp);
    NetworkOutputs(const NetworkOutputs&) = delete;
    NetworkOutputs& operator=(const NetworkOutputs&) = delete;

    using Error = platform::NetworkOutputs::Error;
    const std::vector<Error>& errors() const { return network_.errors(); }
    // For the transmission: each gets the stream.
    std::vector<platform::Output*> outputs() const override { return network_.outputs().members(); }
    bool empty() const { return network_.outputs().empty(); }

    // Gives every client what waits for it (bounded), closes every output, and
    // calls `closed` from the event loop once all have closed.
    void close(std::function<void()> closed) override;

private:
    platform::QtEventLoop loop_;
    platform::NetworkOutputs network_;
};

} // namespace korvane::app
