// Standard error (and output) as whatever the user made it: a terminal
// stopped by Ctrl-S, a pipe nobody reads, a socket nobody reads, a regular
// file. Written through the descriptor it is given, a flood of messages
// never waits: whole lines wait up to a bound, the rest are dropped,
// counted and said once the reader takes what waits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fake/fake_write_readiness.h"
#include "platform/posix/descriptor_message_sink.h"
#include "platform/posix/standard_descriptors.h"
#include "tests/support/lines.h"

namespace korvane::platform {
namespace {

// Descriptor 2 pointed at `fd` for as long as this lives.
class StandardErrorOn {
public:
    explicit StandardErrorOn(int fd)
        : saved_(::dup(STDERR_FILENO))
    {
        ::dup2(fd, STDERR_FILENO);
    }
    ~StandardErrorOn()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorOn(const StandardErrorOn&) = delete;
    StandardErrorOn& operator=(const StandardErrorOn&) = delete;

private:
    int saved_;
};

// Where standard error goes, with a reader that takes nothing until told.
class Destination {
public:
    virtual ~Destination() = default;
    virtual int writeEnd() const = 0;
    // Everything the reader can have now (a stopped terminal is started).
    virtual std::string readAll() = 0;

protected:
    static std::string drain(int fd)
    {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

// A pipe (or socket pair) whose reading end is non-blocking and unread.
class PairDestination : public Destination {
public:
    explicit PairDestination(bool socket)
    {
        if (socket) {
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_);
            // As small as the system allows, so that a few kilobytes fill it.
            int small = 4096;
            ::setsockopt(fds_[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            ::setsockopt(fds_[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        } else {
            ::pipe2(fds_, O_CLOEXEC);
            ::fcntl(fds_[1], F_SETPIPE_SZ, 4096);
        }
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    ~PairDestination() override
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int writeEnd() const override { return fds_[1]; }
    std::string readAll() override { return drain(fds_[0]); }

private:
    int fds_[2] = { -1, -1 };
};

// A terminal whose output is stopped, as Ctrl-S stops it.
class StoppedTerminal : public Destination {
public:
    StoppedTerminal()
    {
        ::openpty(&master_, &slave_, nullptr, nullptr, nullptr);
        termios raw {};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw); // bytes as they were written, LF without CR
        ::tcsetattr(slave_, TCSANOW, &raw);
        ::tcflow(slave_, TCOOFF);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~StoppedTerminal() override
    {
        ::close(master_);
        ::close(slave_);
    }
    int writeEnd() const override { return slave_; }
    std::string readAll() override
    {
        ::tcflow(slave_, TCOON);
        return drain(master_);
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

class FileDestination : public Destination {
public:
    FileDestination()
    {
        char path[] = "/tmp/korvane-stderr-XXXXXX";
        fd_ = ::mkstemp(path);
        path_ = path;
    }
    ~FileDestination() override
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    int writeEnd() const override { return fd_; }
    std::string readAll() override
    {
        // What was added since the last look.
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::pread(fd_, buffer, sizeof buffer, offset_)) > 0; offset_ += n)
            got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }

private:
    int fd_ = -1;
    off_t offset_ = 0;
    std::string path_;
};

std::string message(int n)
{
    return "TCP 127.0.0.1:10110: client 127.0.0.1:" + std::to_string(40000 + n) + " connected";
}

TEST(StandardStream, AFloodOfMessagesNeverWaitsForTheReaderWhateverStandardErrorIs)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Destination>()> make;
        DescriptorWriter::Kind kind;
        bool stalls; // a reader that takes nothing holds lines up
    };
    const Case cases[] = {
        { "pipe nobody reads", [] { return std::make_unique<PairDestination>(false); }, DescriptorWriter::Kind::Stream,
            true },
        { "socket nobody reads", [] { return std::make_unique<PairDestination>(true); }, DescriptorWriter::Kind::Socket,
            true },
        { "terminal stopped by Ctrl-S", [] { return std::make_unique<StoppedTerminal>(); },
            DescriptorWriter::Kind::Stream, true },
        { "regular file", [] { return std::make_unique<FileDestination>(); }, DescriptorWriter::Kind::Stream, false },
    };
    const int said = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto destination = c.make();
        ASSERT_GE(destination->writeEnd(), 0);
        const int flagsBefore = ::fcntl(destination->writeEnd(), F_GETFL);
        StandardStream stream;
        {
            StandardErrorOn redirected(destination->writeEnd());
            stream = openStandardStreamWithoutBlocking(STDERR_FILENO);
        }
        ASSERT_GE(stream.fd, 3) << std::strerror(errno);
        EXPECT_EQ(stream.kind, c.kind);
        EXPECT_EQ(::fcntl(destination->writeEnd(), F_GETFL), flagsBefore) << "the shell's descriptor is left alone";

        std::size_t dropped = 0;
        std::string read;
        {
            FakeWriteReadiness readiness;
            DescriptorMessageSink sink(stream.fd, stream.kind, readiness);
            // A blocking write would hang here, with the test.
            for (int n = 0; n < said; ++n)
                sink.say(message(n));
            dropped = sink.droppedLines();
            if (c.stalls) {
                EXPECT_GT(dropped, 0u);
                EXPECT_LE(sink.waitingBytes(), DescriptorMessageSink::kMaxQueued + message(0).size() + 10);
                EXPECT_TRUE(readiness.watching());
            } else {
                EXPECT_EQ(dropped, 0u);
                EXPECT_EQ(sink.waitingBytes(), 0u);
            }
            // The reader catches up: what waited goes, then the count.
            read = destination->readAll();
            while (readiness.becomeWritable())
                read += destination->readAll();
            EXPECT_EQ(sink.droppedLines(), 0u) << "said once it could be";
        }
        ::close(stream.fd);
        read += destination->readAll();

        const auto lines = korvane::testing::splitLines(read, korvane::testing::LineEnds::LfWithOptionalCr);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(read.back(), '\n') << "whole lines only";
        std::size_t messages = 0;
        int next = 0;
        for (const auto& line : lines) {
            if (line.find("dropped") != std::string::npos) {
                EXPECT_EQ(line, "korvane: " + std::to_string(dropped) + " lines dropped: standard error was not read");
                continue;
            }
            // In order, whole, some missing between.
            while (next < said && "korvane: " + message(next) != line)
                ++next;
            ASSERT_LT(next, said) << "torn or out of order: " << line;
            ++next;
            ++messages;
        }
        EXPECT_EQ(messages + dropped, static_cast<std::size_t>(said));
        EXPECT_EQ(lines.size(), messages + (dropped > 0 ? 1 : 0)) << "the count is said once";
    }
}

} // namespace
} // namespace korvane::platform
