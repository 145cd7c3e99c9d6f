#pragma once

#include "platform/qt/qt_event_loop.h"
#include "platform/serial_line.h"

namespace korvane::app {

// The line of a run that feeds the network alone: nothing is plugged in, so
// it takes every sentence at once and holds nothing back. The interval alone
// paces the stream, and the echo shows all of it.
class NoSerialLine : public platform::SerialLine {
public:
    bool open(const std::string&, std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    bool write(std::string_view) override { return open_; }
    std::size_t pendingBytes() const override { return 0; }
    std::size_t refusedWrites() const override { return 0; }
    // Nobody reads here; a consumer, if any, is one of the network's.
    bool consumerPresent() const override { return false; }
    bool isDraining() const override { return closing_; }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        closing_ = true;
        loop_.post([this] {
            closing_ = false;
            if (onClosed)
                onClosed();
        });
    }

private:
    bool open_ = false;
    bool closing_ = false;
    platform::QtEventLoop loop_;
};

} // namespace korvane::app
