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
    // One line kept up to date below the messages, for a person watching a
    // terminal: each call shows `text` in place of the last one, a message
    // said meanwhile goes above it, and "" takes it away. A sink whose reader
    // is no terminal shows none.
    virtual void status(const std::string& text) { (void)text; }
};

} // namespace korvane::platform
