#include "platform/posix/stream_message_sink.h"

#include <gtest/gtest.h>
#include <sstream>

namespace korvane::platform {
namespace {

// What a person at a terminal gets: messages as whole lines, and the status
// line rewritten in place below them, taken away before each message and
// shown again after it. Without a terminal, the messages alone.
TEST(StreamMessageSinkTest, TheStatusLineStaysBelowTheMessagesOnATerminalOnly)
{
    struct Case {
        const char* name;
        bool terminal;
        const char* bytes;
    };
    const Case cases[] = {
        { "a terminal", true,
            "korvane: first\n"
            "\rline 1\x1b[K"
            "\rline 2\x1b[K"
            "\r\x1b[Kkorvane: second\nline 2\x1b[K"
            "\r\x1b[K"
            "korvane: third\n" },
        { "no terminal", false, "korvane: first\nkorvane: second\nkorvane: third\n" },
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        StreamMessageSink sink(out, c.terminal);
        sink.say("first");
        sink.status("line 1");
        sink.status("line 2");
        sink.status("line 2"); // unchanged: nothing written
        sink.say("second");
        sink.status("");
        sink.say("third");
        EXPECT_EQ(out.str(), c.bytes) << c.name;
    }
}

} // namespace
} // namespace korvane::platform
