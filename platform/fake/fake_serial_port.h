#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/fake/fake_event_loop.h"
#include "platform/posted_calls.h"
#include "platform/serial_line.h"

namespace korvane::platform {

// A serial line that records what is written. Devices listed in
// `missingDevices` cannot be opened. `pending` is what the test says the line
// still holds; `drain()` simulates the line taking it. As a real line does, it
// raises onClosed and onFailure from the event loop it is given, never from
// inside close(), open() or write().
class FakeSerialPort : public SerialLine {
public:
    explicit FakeSerialPort(EventLoop& loop)
        : posted_(loop)
    {
    }
    // With an event loop of its own, turned by deliver().
    FakeSerialPort()
        : ownLoop_(std::make_unique<FakeEventLoop>())
        , posted_(*ownLoop_)
    {
    }
    // Runs what this port posted to its own loop.
    void deliver()
    {
        if (ownLoop_)
            ownLoop_->runPending();
    }

    bool open(const std::string& device, std::string& reason) override
    {
        ++openCalls;
        for (const auto& d : missingDevices) {
            if (d == device) {
                reason = "No such file or directory";
                return false;
            }
        }
        if (closing) {
            // An open while the close drains ends the wait, nothing lost.
            closing = false;
            reportClosed();
        }
        openDevice = device;
        open_ = true;
        return true;
    }
    bool isOpen() const override { return open_; }
    bool write(std::string_view bytes) override
    {
        if (!open_ || refuseWrites) {
            ++refused;
            return false;
        }
        written += bytes;
        pending += bytes.size();
        return true;
    }
    std::size_t pendingBytes() const override { return pending; }
    std::size_t refusedWrites() const override { return refused; }
    void close() override
    {
        if (!open_)
            return;
        ++closeCalls;
        open_ = false;
        // A clean close writes out what was pending.
        pending = 0;
        closing = true;
        if (!closeLater)
            finishClose();
    }
    bool isDraining() const override { return closing; }
    // The close has drained: onClosed follows from the loop. With
    // closeLater, a close finishes only when the test says so, as a line
    // does that takes its time to drain.
    void finishClose()
    {
        if (!closing)
            return;
        closing = false;
        reportClosed();
    }

    // The device goes away under an open line (reported from the loop).
    void fail(const std::string& reason)
    {
        open_ = false;
        pending = 0;
        posted_.raise(onFailure, reason);
    }

    void drain() { pending = 0; }

    bool consumerPresent() const override { return consumer; }
    // A consumer opens the line (reported from the loop, as a settled one is).
    void consumerArrives()
    {
        consumer = true;
        posted_.raise(onConsumerArrived);
    }

    std::vector<std::string> missingDevices;
    std::string openDevice;
    std::string written;
    std::size_t pending = 0;
    std::size_t refused = 0;
    // The line is full: every write is refused whole.
    bool refuseWrites = false;
    // Whether a consumer reads; a device's far end counts as one.
    bool consumer = true;
    bool closeLater = false;
    bool closing = false;
    int openCalls = 0;
    int closeCalls = 0;

private:
    void reportClosed() { posted_.raise(onClosed); }

    bool open_ = false;
    std::unique_ptr<FakeEventLoop> ownLoop_;
    PostedCalls posted_;
};

} // namespace korvane::platform
