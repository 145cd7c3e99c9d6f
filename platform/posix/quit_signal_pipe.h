#pragma once

namespace korvane::platform {

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGUSR1), turned into bytes on a pipe that an event loop watches. The
// handler does only async-signal-safe work: it notes the signal, starts the
// PosixShutdownWatchdog if one lives, and writes the signal's number.
//
// The handlers are installed without SA_RESTART, so a call that waits is
// interrupted rather than resumed and the event loop gets to the signal.
// SIGPIPE is ignored: a reader that goes away shows as a write error. A
// signal delivered to another thread is handed on to the thread that made
// this object, which must be the event loop's. At most one lives at a time.
class QuitSignalPipe {
public:
    QuitSignalPipe();
    // The signals are ignored from here on: what is left of shutdown must
    // not be cut short by a late one.
    ~QuitSignalPipe();
    QuitSignalPipe(const QuitSignalPipe&) = delete;
    QuitSignalPipe& operator=(const QuitSignalPipe&) = delete;

    // The end to watch for reading; -1 when the pipe could not be made.
    int readEnd() const;
    // Empties the pipe; the first signal number in it, or 0 when none.
    int takeFirstSignal();
};

// Catches the quit signals from now on, before the QuitSignalPipe that reads
// them exists: one that arrives meanwhile waits in the pipe, and the next
// QuitSignalPipe made (on this thread) hands it to its event loop. Call it
// first thing in main(), so that no signal in the first milliseconds ends
// the program by the default action and leaves behind what it made. The
// quit signals are unblocked on this thread: one a parent held off across
// fork and exec is taken at once.
void catchQuitSignalsFromNow();

// Whether a quit signal has arrived, set by the handler itself, so that a
// call that waits and is interrupted can see that it should stop waiting
// even before the event loop has heard of it.
bool quitSignalSeen();

} // namespace korvane::platform
