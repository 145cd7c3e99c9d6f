/*
 * Ends the process when shutdown runs past a deadline. The constructor makes two pipes and a
 * thread that waits on both. startFromSignal only writes a byte to the start pipe, which starts
 * the countdown. The destructor writes to the done pipe, which ends the thread whether or not the
 * countdown has started. If the deadline passes first, lastResort runs, a message goes to stderr
 * and the process calls _exit(1).
 */
#include "platform/posix/posix_shutdown_watchdog.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

// Global so that a signal handler can reach it.
int startPipe[2] = { -1, -1 };

} // namespace

PosixShutdownWatchdog::PosixShutdownWatchdog(std::function<void()> lastResort, std::chrono::milliseconds deadline)
    : lastResort_(std::move(lastResort))
    , deadline_(deadline)
{
    // If the pipes cannot be made, no thread is started and the watchdog never fires.
    if (::pipe2(startPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(done_, O_CLOEXEC) != 0)
        return;
    // The clock's thread takes no signals: they belong to the event loop.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // The new thread inherits the fully blocked mask. The caller's own mask is restored right
    // after.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

PosixShutdownWatchdog::~PosixShutdownWatchdog()
{
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(done_[1], &byte, 1);
        thread_.join();
    }
    // startPipe is reset to -1 so that a later startFromSignal writes nothing.
    for (int* fds : { startPipe, done_ }) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0)
                ::close(fds[i]);
            fds[i] = -1;
        }
    }
}

void PosixShutdownWatchdog::startFromSignal()
{
    if (startPipe[1] < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(startPipe[1], &byte, 1);
}

void PosixShutdownWatchdog::watch()
{
    pollfd waiting[2] = { { startPipe[0], POLLIN, 0 }, { done_[0], POLLIN, 0 } };
    // Returns without waiting further if done arrives first or poll fails.
    if (::poll(waiting, 2, -1) <= 0 || (waiting[1].revents & POLLIN) != 0)
        return;
    pollfd done { done_[0], POLLIN, 0 };
    // poll returns 0 only on timeout. A done byte or an error ends the watch quietly.
    if (::poll(&done, 1, static_cast<int>(deadline_.count())) != 0)
        return;
    if (lastResort_)
        lastResort_();
    static const char message[] = "korvane: shutdown: did not finish in time; ending anyway\n";
    // A raw write is used, and _exit skips destructors and atexit handlers.
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

} // namespace korvane::platform
