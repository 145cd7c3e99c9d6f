#pragma once

#include <string>

namespace korvane::platform {

// Where a run without a window tells the person at the terminal what
// happened: one line each, in English. The sink puts "korvane: " in front;
// the text says what it is about and why ("/dev/ttyUSB0: No such file or
// directory"), see problem_texts.h.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void say(const std::string& text) = 0;
};

} // namespace korvane::platform
