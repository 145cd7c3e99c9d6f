#pragma once

#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace korvane::platform {

// Keeps every line as it would appear on the terminal.
class FakeMessageSink : public MessageSink {
public:
    void say(const std::string& text) override { lines.push_back("korvane: " + text); }
    void status(const std::string& text) override { statuses.push_back(text); }

    std::vector<std::string> lines;
    std::vector<std::string> statuses; // every status line shown, in order
};

} // namespace korvane::platform
