// Standard error written without waiting, on a real pipe, with readiness
// the test announces: the end, and a reader that has gone.
#include "platform/posix/descriptor_message_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

#include "platform/fake/fake_write_readiness.h"
#include "tests/platform/pipe_fixture.h"
#include "tests/support/lines.h"

namespace korvane::platform {
namespace {

// Each message is distinct through its counter, so the reader's output shows which lines arrived
// and in what order.
std::string message(int n)
{
    return "/dev/pts/7: the line fell behind (overload began " + std::to_string(n) + " times in the last 5 s)";
}

TEST(DescriptorMessageSink, AtTheEndWhatWaitsAndTheCountOfWhatWasDroppedStillGo)
{
    struct Case {
        const char* name;
        int said;
        bool dropsSome;
    };
    // Sixty lines overfill the small pipe but fit the sink's backlog, so none are dropped; two
    // thousand overflow the backlog too, so some are dropped and counted.
    const Case cases[] = { { "some lines wait", 60, false }, { "lines were dropped", 2000, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SmallPipe pipe;
        FakeWriteReadiness readiness;
        std::size_t dropped = 0;
        {
            // Scoped so that the sink is destroyed, which is the end, before the pipe is read
            // below.
            DescriptorMessageSink sink(pipe.writer(), DescriptorWriter::Kind::Stream, readiness);
            for (int n = 0; n < c.said; ++n)
                sink.say(message(n));
            ASSERT_GT(sink.waitingBytes(), 0u) << "the pipe is full";
            dropped = sink.droppedLines();
            EXPECT_EQ(dropped > 0, c.dropsSome);
            // The reader has room for everything now, but the loop has
            // ended: no readiness comes any more.
            ASSERT_GE(::fcntl(pipe.writer(), F_SETPIPE_SZ, 1 << 20), 1 << 20);
        }
        // The end gave the reader what waited, then the count.
        const std::string read = pipe.readAll();
        const auto lines = korvane::testing::splitLines(read, korvane::testing::LineEnds::LfWithOptionalCr);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(read.back(), '\n');
        EXPECT_EQ(lines.front(), "korvane: " + message(0));
        // When lines were dropped, the last line is the drop count rather than a message, so it is
        // left out of the tally; every message said is then either read or dropped.
        const std::size_t messages = lines.size() - (c.dropsSome ? 1 : 0);
        EXPECT_EQ(messages + dropped, static_cast<std::size_t>(c.said));
        if (c.dropsSome) {
            EXPECT_EQ(
                lines.back(), "korvane: " + std::to_string(dropped) + " lines dropped: standard error was not read");
        } else {
            EXPECT_EQ(lines.back(), "korvane: " + message(c.said - 1));
        }
    }
}

TEST(DescriptorMessageSink, AReaderThatHasGoneLeavesNowhereToSayAnything)
{
    // With SIGPIPE ignored, writing to the closed pipe gives EPIPE instead of ending the process.
    testing::IgnoreSigpipe ignore;
    testing::SmallPipe pipe;
    pipe.closeReader();
    FakeWriteReadiness readiness;
    DescriptorMessageSink sink(pipe.writer(), DescriptorWriter::Kind::Stream, readiness);
    sink.say(message(1));
    EXPECT_EQ(sink.error(), EPIPE);
    // Once the write has failed, the sink no longer asks for write readiness.
    EXPECT_FALSE(readiness.watching());
    // Ten thousand more lines would fill the backlog many times over, yet after the error none are
    // queued or counted as dropped.
    for (int n = 0; n < 10000; ++n)
        sink.say(message(n));
    EXPECT_EQ(sink.waitingBytes(), 0u) << "nothing is kept for a reader that has gone";
    EXPECT_EQ(sink.droppedLines(), 0u) << "and nothing is counted to be said";
}

TEST(DescriptorMessageSink, TheStatusLineStaysBelowTheMessagesOnlyOnATerminal)
{
    struct Case {
        const char* name;
        bool terminal;
        const char* expected;
    };
    // On a terminal each status follows a carriage return and ends with erase-to-end-of-line; a
    // said line first wipes the status, which is then redrawn below it, and the empty status wipes
    // it. Off a terminal a status writes nothing.
    const Case cases[] = {
        { "a terminal", true,
            "\rline 1 of 3\x1b[K\rline 2 of 3\x1b[K\r\x1b[Kkorvane: a notice\nline 2 of 3\x1b[K\r\x1b[K" },
        { "no terminal", false, "korvane: a notice\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SmallPipe pipe;
        FakeWriteReadiness readiness;
        {
            // The last argument has the sink treat the descriptor as a terminal, although it is a
            // pipe.
            DescriptorMessageSink sink(pipe.writer(), DescriptorWriter::Kind::Stream, readiness, c.terminal);
            sink.status("line 1 of 3");
            sink.status("line 2 of 3");
            sink.status("line 2 of 3"); // unchanged: not written again
            sink.say("a notice");
            sink.status(""); // taken away at the end
        }
        EXPECT_EQ(pipe.readAll(), c.expected);
    }
}

TEST(DescriptorMessageSink, AStatusTheReaderCannotTakeIsNotKept)
{
    testing::SmallPipe pipe;
    FakeWriteReadiness readiness;
    DescriptorMessageSink sink(pipe.writer(), DescriptorWriter::Kind::Stream, readiness, true);
    // Say lines until the first one is held back, which happens once the pipe is full.
    for (int n = 0; n < 2000 && sink.waitingBytes() == 0; ++n)
        sink.say(message(n));
    ASSERT_GT(sink.waitingBytes(), 0u) << "the pipe is full";
    const std::size_t waiting = sink.waitingBytes();
    sink.status("line 5 of 9");
    EXPECT_EQ(sink.waitingBytes(), waiting) << "a status is never queued behind a stalled reader";
    EXPECT_EQ(sink.droppedLines(), 0u) << "nor counted as a dropped line";
}

} // namespace
} // namespace korvane::platform
