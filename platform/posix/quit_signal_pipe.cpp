#include "platform/posix/quit_signal_pipe.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/posix_shutdown_watchdog.h"

namespace korvane::platform {
namespace {

constexpr std::array quitSignalNumbers { SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1 };

int signalPipe[2] = { -1, -1 };
volatile std::sig_atomic_t quitSignalArrived = 0;
pthread_t eventLoopThread;

void onSignal(int signal)
{
    // Only async-signal-safe work here: wake the event loop.
    const int saved = errno;
    quitSignalArrived = 1;
    // Delivered to some other thread, the signal would not interrupt a call
    // the event loop's thread waits in: hand it on.
    if (!pthread_equal(pthread_self(), eventLoopThread)) {
        pthread_kill(eventLoopThread, signal);
        errno = saved;
        return;
    }
    PosixShutdownWatchdog::startFromSignal();
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void setDisposition(void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Each quit signal is held off while the handler for another runs.
    for (int signal : quitSignalNumbers)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0; // no SA_RESTART: see the header
    for (int signal : quitSignalNumbers)
        sigaction(signal, &action, nullptr);
}

} // namespace

bool quitSignalSeen()
{
    return quitSignalArrived != 0;
}

void catchQuitSignalsFromNow()
{
    std::signal(SIGPIPE, SIG_IGN);
    eventLoopThread = pthread_self();
    // Kept when it is already open: a signal caught before the owner came
    // waits in it.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    setDisposition(onSignal);
    // A parent may hold them off across fork and exec; one it sent meanwhile
    // is taken now, and later ones as they come.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (int signal : quitSignalNumbers)
        sigaddset(&quitSignals, signal);
    pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

QuitSignalPipe::QuitSignalPipe()
{
    catchQuitSignalsFromNow();
}

QuitSignalPipe::~QuitSignalPipe()
{
    // Ignored before the pipe closes, so the handler never writes to a
    // reused number.
    setDisposition(SIG_IGN);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int QuitSignalPipe::readEnd() const
{
    return signalPipe[0];
}

int QuitSignalPipe::takeFirstSignal()
{
    std::array<char, 16> buffer {};
    int first = 0;
    for (;;) {
        const ssize_t n = ::read(signalPipe[0], buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (first == 0)
            first = buffer[0];
    }
    return first;
}

} // namespace korvane::platform
