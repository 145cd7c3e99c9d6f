#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

class QObject;
class QSocketNotifier;
class QTimer;

namespace korvane::app {

// The echo of every sent sentence on standard output, without ever making
// the event loop wait for whoever reads it. Standard output is opened anew
// without blocking (a pipe or a terminal; the shell's own descriptor keeps
// its flags), and what the reader has not taken yet waits here, whole lines
// only. A reader that stalls until kMaxQueued bytes wait costs it whole
// echoed lines, said once on `notices` when they start being dropped and
// once when the echo keeps up again; the line and the other outputs never
// wait for it. Where standard output cannot be opened so (a socket, a
// regular file), lines are written as they come, as a regular file takes
// them at once.
class EchoStream {
public:
    static constexpr std::size_t kMaxQueued = 64 * 1024;

    explicit EchoStream(std::ostream& notices);
    ~EchoStream();
    EchoStream(const EchoStream&) = delete;
    EchoStream& operator=(const EchoStream&) = delete;

    // Hands one sentence (and its line end) to standard output.
    void write(const std::string& sentence);
    // The reader has gone or the device refused the echo (EPIPE, ENOSPC...):
    // the run must end with a failure. Raised from the event loop.
    std::function<void(int error)> onFailed;
    // Gives the reader what waits, half a second at most (so that a stalled
    // reader does not hold up the end), then `done` (possibly before it
    // returns).
    void finish(std::function<void()> done);

private:
    void flush();
    void fail(int error);
    void finished();

    std::ostream& notices_;
    int fd_ = 1;
    bool ownFd_ = false;
    std::deque<std::string> queue_; // the front may be partly written
    std::size_t frontWritten_ = 0;
    std::size_t queued_ = 0;
    std::size_t dropped_ = 0;
    bool dropping_ = false;
    bool failed_ = false;
    std::unique_ptr<QSocketNotifier> writable_;
    std::unique_ptr<QTimer> deadline_;
    std::function<void()> done_;
    // Cancels what is still due from the event loop when the stream goes.
    std::unique_ptr<QObject> anchor_;
};

} // namespace korvane::app
