#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "platform/message_sink.h"

namespace korvane::platform {

// Standard error (or any stream) as the person at the terminal reads it:
// "korvane: " and the text, one whole line at a time. With `terminal`, the
// status line is shown below them, rewritten in place with a carriage
// return, taken away before each message and shown again after it.
class StreamMessageSink : public MessageSink {
public:
    explicit StreamMessageSink(std::ostream& out = std::cerr, bool terminal = false)
        : out_(out)
        , terminal_(terminal)
    {
    }

    void say(const std::string& text) override
    {
        if (!status_.empty())
            out_ << kClearLine;
        out_ << "korvane: " << text << std::endl;
        if (!status_.empty())
            out_ << status_ << kClearToEnd << std::flush;
    }

    void status(const std::string& text) override
    {
        if (!terminal_ || text == status_)
            return;
        status_ = text;
        out_ << '\r' << status_ << kClearToEnd << std::flush;
    }

private:
    static constexpr const char* kClearToEnd = "\x1b[K";
    static constexpr const char* kClearLine = "\r\x1b[K";

    std::ostream& out_;
    bool terminal_;
    std::string status_; // shown now
};

} // namespace korvane::platform
