#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace korvane::platform {

// Records what is written. Devices listed in `missingDevices` cannot be
// opened. `pending` is what the test says the line still holds; `drain()`
// simulates the line taking it.
class FakeSerialPort : public SerialPort {
public:
    bool open(const std::string& device) override
    {
        ++openCalls;
        for (const auto& d : missingDevices)
            if (d == device)
                return false;
        openDevice = device;
        open_ = true;
        return true;
    }
    bool isOpen() const override { return open_; }
    bool write(std::string_view bytes) override
    {
        if (!open_ || refuseWrites)
            return false;
        written += bytes;
        pending += bytes.size();
        return true;
    }
    std::size_t pendingBytes() const override { return pending; }
    void close() override
    {
        if (!open_)
            return;
        ++closeCalls;
        open_ = false;
        // A clean close writes out what was pending.
        pending = 0;
        if (closeLater)
            closing = true;
        else if (onClosed)
            onClosed();
    }
    bool isDraining() const override { return closing; }
    // With closeLater, a close finishes only when the test says so, as a
    // port does that drains before it closes.
    void finishClose()
    {
        closing = false;
        if (onClosed)
            onClosed();
    }

    // Simulates the device going away under an open port.
    void fail(const std::string& reason)
    {
        open_ = false;
        pending = 0;
        if (onFailure)
            onFailure(reason);
    }

    void drain() { pending = 0; }

    std::vector<std::string> missingDevices;
    std::string openDevice;
    std::string written;
    std::size_t pending = 0;
    // The port is full: every write is refused whole.
    bool refuseWrites = false;
    bool closeLater = false;
    bool closing = false;
    int openCalls = 0;
    int closeCalls = 0;

private:
    bool open_ = false;
};

} // namespace korvane::platform
