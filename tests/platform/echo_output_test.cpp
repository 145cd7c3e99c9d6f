// The echo on a real pipe that a slow, stalled or vanished reader holds,
// with the event loop, readiness and timers in the test's hands.
#include "platform/posix/echo_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_timer.h"
#include "platform/fake/fake_write_readiness.h"
#include "tests/platform/pipe_fixture.h"
#include "tests/support/lines.h"

namespace korvane::platform {
namespace {

// Has no line end: the tests add CRLF when sending and expect each echoed line to end with a
// single LF.
std::string sentence(int n)
{
    return "$GPTST," + std::to_string(100000 + n) + ",A,4800,N,8,1*00";
}

// Wires an EchoOutput to a small pipe, fake readiness, a fake loop and look and deadline timers,
// and records its notices, failures and closes for the tests to inspect.
struct EchoRig {
    testing::SmallPipe pipe;
    FakeWriteReadiness readiness;
    FakeEventLoop loop;
    FakeTimer look;
    FakeTimer deadline;
    EchoOutput echo { pipe.writer(), readiness, loop, look, deadline };
    std::vector<Notice> notices;
    std::vector<std::string> failures;
    int closed = 0;
    std::string read;

    EchoRig()
    {
        echo.onNotice = [this](const Notice& n) { notices.push_back(n); };
        echo.onFailure = [this](const std::string& why) { failures.push_back(why); };
        echo.onClosed = [this] { ++closed; };
    }
    // The reader takes all it can, and the loop runs what that made due.
    void readerCatchesUp()
    {
        read += pipe.readAll();
        while (readiness.becomeWritable())
            read += pipe.readAll();
        // Notices and closes made due by the writes are posted, so they appear only once the loop
        // runs.
        loop.runPending();
    }
};

TEST(EchoOutput, WholeLinesWaitForASlowReaderAndAStalledOneCostsWholeLinesSaidOnce)
{
    EchoRig rig;
    std::vector<std::string> sent;
    // Far more than the pipe and the echo's own backlog hold: the reader
    // has stalled.
    for (int n = 0; n < 5000; ++n) {
        sent.push_back(sentence(n));
        rig.echo.send(sentence(n) + "\r\n");
    }
    // The notice that overload began was posted by send(), and running the loop delivers it.
    rig.loop.runPending();
    EXPECT_GT(rig.echo.droppedLines(), 0u);
    // The backlog stays within kMaxQueued, passing it by at most one sentence and its LF.
    EXPECT_LE(rig.echo.waitingBytes(), EchoOutput::kMaxQueued + sentence(0).size() + 1);
    ASSERT_EQ(rig.notices.size(), 1u) << "said once, however many are dropped";
    EXPECT_EQ(rig.notices[0].kind, Notice::Kind::Began);
    EXPECT_EQ(rig.notices[0].subject, "standard output");
    EXPECT_NE(rig.notices[0].text.find("does not keep up"), std::string::npos);

    rig.readerCatchesUp();
    ASSERT_EQ(rig.notices.size(), 2u);
    EXPECT_EQ(rig.notices[1].kind, Notice::Kind::Ended);
    // The Ended notice carries the same state as the Began one, and its text gives the total
    // dropped.
    EXPECT_EQ(rig.notices[1].state, rig.notices[0].state);
    EXPECT_NE(rig.notices[1].text.find("(" + std::to_string(rig.echo.droppedLines()) + " echoed lines dropped so far)"),
        std::string::npos)
        << rig.notices[1].text;

    // What arrived is whole lines, LF-ended, in order: the first ones and
    // the last ones the backlog held, with whole lines missing between.
    const auto lines = korvane::testing::splitLines(rig.read, korvane::testing::LineEnds::LfWithOptionalCr);
    EXPECT_EQ(rig.read.back(), '\n');
    EXPECT_EQ(rig.read.find('\r'), std::string::npos) << "one LF a line, no CR";
    // Every line sent is either read or dropped, never read in part.
    EXPECT_EQ(lines.size() + rig.echo.droppedLines(), sent.size());
    std::size_t at = 0;
    // Each line read must appear in sent after the previous one, which proves that order is kept
    // and no line is torn or invented.
    for (const auto& line : lines) {
        while (at < sent.size() && sent[at] != line)
            ++at;
        ASSERT_LT(at, sent.size()) << "not sent, or out of order: " << line;
        ++at;
    }
    EXPECT_TRUE(rig.failures.empty());
}

TEST(EchoOutput, CloseWaitsForTheReaderUntilItsDeadlineAndReportsFromTheLoop)
{
    for (bool readerReads : { true, false }) {
        SCOPED_TRACE(readerReads ? "the reader reads" : "the reader has stalled");
        EchoRig rig;
        for (int n = 0; n < 400; ++n)
            rig.echo.send(sentence(n) + "\r\n");
        ASSERT_GT(rig.echo.waitingBytes(), 0u);
        // After close(), further sends are ignored, and the close arms its deadline with
        // kCloseDeadline.
        rig.echo.close();
        rig.echo.send(sentence(9999) + "\r\n");
        EXPECT_EQ(rig.deadline.lastInterval, EchoOutput::kCloseDeadline.count());
        // The first look finds bytes still waiting, so nothing closes yet.
        ASSERT_TRUE(rig.look.fire());
        EXPECT_EQ(rig.closed, 0) << "what waits is still owed";
        // Either the reader drains everything and the close finishes, or the deadline gives up on
        // what waits; both paths close exactly once.
        if (readerReads)
            rig.readerCatchesUp();
        else
            ASSERT_TRUE(rig.deadline.fire());
        EXPECT_EQ(rig.closed, 1);
        rig.read += rig.pipe.readAll();
        EXPECT_EQ(rig.read.find(sentence(9999)), std::string::npos) << "nothing after close";
        if (readerReads) {
            // All 400 lines arrived, each with its CRLF turned into one LF.
            EXPECT_EQ(rig.read.size(), 400 * (sentence(0).size() + 1));
        }
    }
}

TEST(EchoOutput, AReaderThatHasGoneIsAFailureSaidOnceFromTheLoop)
{
    testing::IgnoreSigpipe ignore;
    EchoRig rig;
    rig.pipe.closeReader();
    rig.echo.send(sentence(1) + "\r\n");
    rig.echo.send(sentence(2) + "\r\n");
    EXPECT_TRUE(rig.failures.empty()) << "never inside send()";
    rig.loop.runPending();
    ASSERT_EQ(rig.failures.size(), 1u);
    // The failure text is the standard error string for EPIPE, reported once although both sends
    // failed.
    EXPECT_EQ(rig.failures[0], std::strerror(EPIPE));
    EXPECT_EQ(rig.echo.error(), EPIPE);
    // With the descriptor failed, the close's first look finds nothing owed.
    rig.echo.close();
    rig.look.fire();
    EXPECT_EQ(rig.closed, 1) << "nothing left to wait for";
}

TEST(EchoOutput, APlayedLineOfAnyLengthIsEchoedWholeToAReaderThatKeepsUp)
{
    // Lengths just over 64 KiB and of 1 MiB; the long line must arrive whole and nothing may be
    // dropped.
    for (std::size_t length : { std::size_t { 64 * 1024 + 1 }, std::size_t { 1024 * 1024 } }) {
        SCOPED_TRACE(length);
        EchoRig rig;
        // Lines already wait for the reader when the long one comes.
        for (int n = 0; n < 200; ++n)
            rig.echo.send(sentence(n) + "\r\n");
        ASSERT_GT(rig.echo.waitingBytes(), 0u);
        // The prefix is seven bytes, so the line is exactly length bytes long before its CRLF.
        const std::string longLine = "$GPTXT," + std::string(length - 7, 'A');
        rig.echo.send(longLine + "\r\n");
        EXPECT_EQ(rig.echo.droppedLines(), 0u);
        rig.readerCatchesUp();
        rig.echo.send(sentence(200) + "\r\n");
        rig.readerCatchesUp();
        // The long line sits between the earlier lines and the next one, each ended by one LF.
        EXPECT_NE(rig.read.find("\n" + longLine + "\n" + sentence(200) + "\n"), std::string::npos);
        // A reader that keeps up never gets an overload notice, whatever a line's length.
        EXPECT_TRUE(rig.notices.empty());
    }
}

TEST(EchoOutput, ASocketNobodyReadsCostsWholeLinesNeverAWait)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    FakeWriteReadiness readiness;
    FakeEventLoop loop;
    FakeTimer look;
    FakeTimer deadline;
    std::vector<Notice> notices;
    {
        // A blocking descriptor, written with send(MSG_DONTWAIT).
        EchoOutput echo(fds[1], readiness, loop, look, deadline, DescriptorWriter::Kind::Socket);
        echo.onNotice = [&](const Notice& n) { notices.push_back(n); };
        // Nobody reads the peer, so twenty thousand lines overflow and are dropped instead of
        // blocking.
        for (int n = 0; n < 20000; ++n)
            echo.send(sentence(n) + "\r\n");
        loop.runPending();
        EXPECT_GT(echo.droppedLines(), 0u);
        // A full socket is not an error: lines are dropped and error() stays zero.
        EXPECT_EQ(echo.error(), 0);
    }
    // Overload began once and never ended, because nothing was ever read.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Notice::Kind::Began);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace korvane::platform
