#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "platform/message_sink.h"

namespace korvane::platform {

// Standard error (or any stream) as the person at the terminal reads it:
// "korvane: " and the text, one whole line at a time.
class StreamMessageSink : public MessageSink {
public:
    explicit StreamMessageSink(std::ostream& out = std::cerr)
        : out_(out)
    {
    }

    void say(const std::string& text) override { out_ << "korvane: " << text << std::endl; }

private:
    std::ostream& out_;
};

} // namespace korvane::platform
