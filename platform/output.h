#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/notice.h"

namespace korvane::platform {

// A further output beside the serial line: a TCP server, a UDP sender, the
// echo on standard output. It gets every sentence and keeps its own backlog,
// so it never holds back the line or another output, and nothing about it
// paces the stream.
//
// Callbacks (onClosed, onFailure, onNotice, onConsumerArrived) are raised from the event loop,
// never from inside a call of the owner's.
class Output {
public:
    virtual ~Output() = default;

    // Hands one whole sentence, CR LF included, to the output and returns at
    // once. What the output cannot pass on now waits in its own bounded
    // backlog or is dropped whole, as the output says in a notice; a
    // consumer never gets part of it.
    virtual void send(std::string_view sentence) = 0;
    virtual bool isOpen() const = 0;
    // What waits in the output for its slowest consumer still served, in
    // bytes; 0 for an output that keeps no backlog. Only a recording sent as
    // fast as the outputs take it asks, once a burst.
    virtual std::size_t backlogBytes() { return 0; }

    // Returns at once; nothing more is taken. The output gives its consumers
    // what waits for them, within about a second, then closes and raises
    // onClosed. Does nothing when it is closed or already closing.
    virtual void close() = 0;

    // Whether the output can see its consumers come (a TCP server can; a
    // datagram goes out unseen), and whether one is connected now. Only an
    // output that sees them raises onConsumerArrived, as each one connects.
    virtual bool seesConsumers() const { return false; }
    virtual bool consumerPresent() const { return false; }
    std::function<void()> onConsumerArrived;

    // Raised once for each close() that found the output open.
    std::function<void()> onClosed;
    // The output can no longer send at all (its listening socket failed, its
    // reader has gone). It is closed by then; the line and other outputs go on.
    std::function<void(const std::string& reason)> onFailure;
    // What it has to tell a person: clients coming and going, a backlog.
    std::function<void(const Notice&)> onNotice;
};

} // namespace korvane::platform
