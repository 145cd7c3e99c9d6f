#include "platform/posix/quit_signal_pipe.h"

#include <gtest/gtest.h>

#include <csignal>

namespace korvane::platform {
namespace {

struct sigaction dispositionOf(int signal)
{
    struct sigaction current { };
    sigaction(signal, nullptr, &current);
    return current;
}

TEST(QuitSignalPipeTest, QuitSignalsBecomeBytesOnThePipeWithoutRestartingCalls)
{
    QuitSignalPipe pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    EXPECT_EQ(pipe.takeFirstSignal(), 0) << "nothing yet";
    EXPECT_EQ(dispositionOf(SIGPIPE).sa_handler, SIG_IGN);
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1 }) {
        const auto action = dispositionOf(signal);
        EXPECT_NE(action.sa_handler, SIG_DFL) << signal;
        EXPECT_NE(action.sa_handler, SIG_IGN) << signal;
        EXPECT_EQ(action.sa_flags & SA_RESTART, 0) << "a waiting call must be interrupted: " << signal;
    }

    std::raise(SIGUSR1);
    std::raise(SIGTERM);
    EXPECT_TRUE(quitSignalSeen());
    EXPECT_EQ(pipe.takeFirstSignal(), SIGUSR1) << "the first one counts";
    EXPECT_EQ(pipe.takeFirstSignal(), 0) << "and the pipe is empty after";
}

// A signal in the program's first moments, before the loop and the pipe's
// owner exist, waits in the pipe: sent while the handlers are in place, or
// sent earlier still, while a parent held it off across exec.
TEST(QuitSignalPipeTest, ASignalBeforeThePipesOwnerWaitsForIt)
{
    struct Case {
        const char* name;
        bool blockedBeforeCatching;
    };
    for (const Case c :
        { Case { "sent after catching began", false }, Case { "pending, blocked by a parent", true } }) {
        SCOPED_TRACE(c.name);
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (c.blockedBeforeCatching) {
            sigprocmask(SIG_BLOCK, &term, nullptr);
            std::raise(SIGTERM); // pending: the default action would end the test program
        }
        catchQuitSignalsFromNow();
        if (!c.blockedBeforeCatching)
            std::raise(SIGTERM);
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, nullptr, &blocked);
        EXPECT_FALSE(sigismember(&blocked, SIGTERM)) << "the quit signals are taken from now on";
        QuitSignalPipe pipe;
        EXPECT_EQ(pipe.takeFirstSignal(), SIGTERM);
    }
}

TEST(QuitSignalPipeTest, LateSignalsAreIgnoredOnceItIsGone)
{
    {
        QuitSignalPipe pipe;
    }
    EXPECT_EQ(dispositionOf(SIGTERM).sa_handler, SIG_IGN);
    std::raise(SIGTERM); // would end the test program otherwise
}

} // namespace
} // namespace korvane::platform
