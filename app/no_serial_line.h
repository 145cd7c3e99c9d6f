#pragma once

#include "platform/serial_port.h"

namespace korvane::app {

// The line of a run that feeds the network alone: nothing is plugged in, so
// it takes every sentence at once and holds nothing back. The interval alone
// paces the stream, and the echo shows all of it.
class NoSerialLine : public platform::SerialPort {
public:
    bool open(const std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    bool write(std::string_view) override { return open_; }
    std::size_t pendingBytes() const override { return 0; }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        if (onClosed)
            onClosed();
    }

private:
    bool open_ = false;
};

} // namespace korvane::app
