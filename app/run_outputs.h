#pragma once

#include <functional>
#include <vector>

#include "platform/notice.h"
#include "platform/output.h"

namespace korvane::app {

// The further outputs of a run (network servers and senders) as the runtime
// needs them: each gets the stream the line gets, and all close together at
// the end.
class RunOutputs {
public:
    virtual ~RunOutputs() = default;
    virtual std::vector<platform::Output*> outputs() const = 0;
    // Gives every client what waits for it (bounded), closes every output,
    // and calls `closed` from the event loop once all have closed.
    virtual void close(std::function<void()> closed) = 0;

    // What the outputs have to tell a person (clients coming and going, a
    // backlog), as they report it, from the event loop.
    std::function<void(const platform::Notice&)> onNotice;
};

} // namespace korvane::app
