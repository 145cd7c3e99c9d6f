#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/run_outputs.h"
#include "platform/posix/threaded_name_resolver.h"
#include "platform/qt/network_outputs.h"
#include "platform/qt/qt_event_loop.h"

namespace korvane::app {

// The network outputs of a run (see platform::NetworkOutputs) on the Qt
// event loop, their names looked up on threads of their own.
class NetworkOutputs : public RunOutputs {
public:
    NetworkOutputs(const std::vector<std::string>& tcp, const std::vector<std::string>& udp);
    NetworkOutputs(const NetworkOutputs&) = delete;
    NetworkOutputs& operator=(const NetworkOutputs&) = delete;

    static constexpr std::size_t kMaxOutputs = platform::NetworkOutputs::kMaxOutputs;
    using Error = platform::NetworkOutputs::Error;
    // Complete once settled.
    const std::vector<Error>& errors() const { return network_.errors(); }
    std::size_t unused() const { return network_.unused(); }
    // Raised once from the loop when every output is open or in errors().
    void whenSettled(std::function<void()> settled) { network_.onSettled = std::move(settled); }

    // For the transmission: the outputs as one, so that an output whose name
    // is looked up after the transmission was made gets the stream from then on.
    std::vector<platform::Output*> outputs() const override { return { &network_.outputs() }; }

    // Gives up the lookups under way, gives every client what waits for it
    // (bounded), closes every output, and calls `closed` from the event loop
    // once all have closed.
    void close(std::function<void()> closed) override;

private:
    platform::QtEventLoop loop_;
    platform::ThreadedNameResolver resolver_ { loop_ };
    // Mutable: the transmission sends through it, as through any output.
    mutable platform::NetworkOutputs network_;
};

} // namespace korvane::app
