#pragma once

#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace korvane::platform {

// Keeps every line as it would appear on the terminal.
class FakeMessageSink : public MessageSink {
public:
    void say(const std::string& text) override { lines.push_back("korvane: " + text); }

    std::vector<std::string> lines;
};

} // namespace korvane::platform
