// The one non-blocking writer, on real pipes and sockets, with readiness the
// test announces.
#include "platform/posix/descriptor_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/fake/fake_write_readiness.h"
#include "tests/platform/pipe_fixture.h"

namespace korvane::platform {
namespace {

// Each sentence is 31 bytes with its CRLF, because the number has six digits for every count used
// here.
std::string sentence(int n)
{
    return "$GPTST," + std::to_string(100000 + n) + ",A,4800,N,8,1*00\r\n";
}

TEST(DescriptorWriter, TakesWhatFitsNowAndTheRestWhenThereIsRoomNeverTearingAWrite)
{
    testing::SmallPipe pipe;
    FakeWriteReadiness readiness;
    // The last argument caps the queued bytes; the 400 sentences total 12400 bytes, so none are
    // refused.
    DescriptorWriter writer(pipe.writer(), readiness, 64 * 1024);
    int flushes = 0;
    // onFlushed reports the writes made once readiness comes, and each of these must carry no
    // error.
    writer.onFlushed = [&](DescriptorWriter::Flush f) {
        ++flushes;
        EXPECT_EQ(f.error, 0);
    };

    std::string expected;
    for (int n = 0; n < 400; ++n) {
        DescriptorWriter::Flush flushed;
        // offer() writes what fits at once and reports it in flushed; true means the whole
        // sentence was taken.
        ASSERT_TRUE(writer.offer(sentence(n), flushed));
        EXPECT_EQ(flushed.error, 0);
        expected += sentence(n);
    }
    EXPECT_GT(writer.queue().size(), 0u) << "the pipe is full: the rest waits";
    EXPECT_TRUE(readiness.watching()) << "and the writer waits for room";

    std::string received = pipe.readAll();
    // What has been read so far is a prefix of what was offered, so order is kept and nothing is
    // torn out of the middle.
    EXPECT_EQ(received, expected.substr(0, received.size()));
    // The loop runs while becomeWritable() returns true, reading after each round so that the pipe
    // has room for the next.
    while (readiness.becomeWritable())
        received += pipe.readAll();
    received += pipe.readAll();
    EXPECT_EQ(received, expected);
    EXPECT_GT(flushes, 0);
    EXPECT_TRUE(writer.queue().empty());
    EXPECT_FALSE(readiness.watching()) << "nothing waits: no more wake-ups";
}

TEST(DescriptorWriter, AFullQueueRefusesWholeWritesAndWhatWasTakenArrivesWhole)
{
    testing::SmallPipe pipe;
    FakeWriteReadiness readiness;
    DescriptorWriter writer(pipe.writer(), readiness, 1000);
    std::string accepted;
    int refused = 0;
    for (int n = 0; n < 400; ++n) {
        DescriptorWriter::Flush flushed;
        if (writer.offer(sentence(n), flushed))
            accepted += sentence(n);
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(writer.queue().refusedWrites(), static_cast<std::size_t>(refused));
    // The queue may pass the cap by at most one sentence, as the bound checked here allows.
    EXPECT_LE(writer.queue().size(), 1000u + sentence(0).size());
    std::string received = pipe.readAll();
    while (readiness.becomeWritable())
        received += pipe.readAll();
    EXPECT_EQ(received, accepted) << "refused writes are missing whole, nothing else";
}

TEST(DescriptorWriter, AReaderThatHasGoneIsAnErrorNotAWait)
{
    struct Case {
        const char* name;
        DescriptorWriter::Kind kind;
    };
    for (const Case c :
        { Case { "pipe", DescriptorWriter::Kind::Stream }, Case { "socket", DescriptorWriter::Kind::Socket } }) {
        SCOPED_TRACE(c.name);
        int fds[2] = { -1, -1 };
        std::unique_ptr<testing::IgnoreSigpipe> ignore;
        if (c.kind == DescriptorWriter::Kind::Stream) {
            ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
            ignore = std::make_unique<testing::IgnoreSigpipe>();
        } else {
            // No SIGPIPE ignored here: a socket write must not raise it.
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        }
        ::close(fds[0]);
        FakeWriteReadiness readiness;
        DescriptorWriter writer(fds[1], readiness, 4096, c.kind);
        DescriptorWriter::Flush flushed;
        ASSERT_TRUE(writer.offer(sentence(1), flushed));
        // With the reader closed, the offer is still accepted, but the write reports EPIPE and
        // took nothing.
        EXPECT_EQ(flushed.error, EPIPE);
        EXPECT_EQ(flushed.took, 0u);
        EXPECT_FALSE(readiness.watching()) << "a failed descriptor is not watched";
        ::close(fds[1]);
    }
}

TEST(DescriptorWriter, WritesOfOneTurnCanGoOutInOneFlush)
{
    testing::SmallPipe pipe;
    FakeWriteReadiness readiness;
    DescriptorWriter writer(pipe.writer(), readiness, 4096);
    DescriptorWriter::Flush flushed;
    // False as the third argument holds the write in the queue instead of writing it now.
    ASSERT_TRUE(writer.offer(sentence(1), flushed, false));
    ASSERT_TRUE(writer.offer(sentence(2), flushed, false));
    EXPECT_EQ(pipe.readAll(), "") << "held for the flush";
    const auto f = writer.flush();
    // flush() writes both held sentences together and reports the total taken: 2 × 31 = 62 bytes.
    EXPECT_EQ(f.took, 2 * sentence(1).size());
    EXPECT_EQ(pipe.readAll(), sentence(1) + sentence(2));
}

} // namespace
} // namespace korvane::platform
