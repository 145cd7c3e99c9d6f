#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace korvane::platform {

// Records what is written. Devices listed in `missingDevices` cannot be
// opened. `pending` is what the test says the line still holds; `drain()`
// simulates the line taking it. With `closeDrains`, close() leaves the port
// draining until the test calls finishClose(), as a real port does while the
// line takes what is pending.
class FakeSerialPort : public SerialPort {
public:
    bool open(const std::string& device) override
    {
        ++openCalls;
        if (draining_)
            finishClose();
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
        draining_ = true;
        if (!closeDrains)
            finishClose();
    }
    bool isDraining() const override { return draining_; }

    // The line has taken what was pending: the close finishes.
    void finishClose()
    {
        if (!draining_)
            return;
        draining_ = false;
        pending = 0;
        if (onClosed)
            onClosed();
    }

    // Simulates the device going away under an open port.
    void fail(const std::string& reason)
    {
        open_ = false;
        draining_ = false;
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
    bool closeDrains = false;
    int openCalls = 0;
    int closeCalls = 0;

private:
    bool open_ = false;
    bool draining_ = false;
};

} // namespace korvane::platform
