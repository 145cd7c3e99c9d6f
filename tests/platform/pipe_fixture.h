#pragma once

// A pipe whose write end does not block, with a kernel buffer as small as the
// system allows, so that a test fills it with a few kilobytes.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace korvane::platform::testing {

class SmallPipe {
public:
    SmallPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        read_ = fds[0];
        write_ = fds[1];
        ::fcntl(write_, F_SETPIPE_SZ, 4096);
    }
    ~SmallPipe()
    {
        closeReader();
        if (write_ >= 0)
            ::close(write_);
    }
    SmallPipe(const SmallPipe&) = delete;
    SmallPipe& operator=(const SmallPipe&) = delete;

    int writer() const { return write_; }
    // Everything the pipe holds now.
    std::string readAll()
    {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n <= 0)
                return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    void closeReader()
    {
        if (read_ >= 0)
            ::close(read_);
        read_ = -1;
    }

private:
    int read_ = -1;
    int write_ = -1;
};

// Writing to a pipe nobody reads raises SIGPIPE; the program ignores it, so
// that such a write is an error it can report. So does a test of that.
struct IgnoreSigpipe {
    IgnoreSigpipe() { previous = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoreSigpipe() { std::signal(SIGPIPE, previous); }
    void (*previous)(int);
};

} // namespace korvane::platform::testing
