#pragma once

// Helpers for the tests of the real platform layer: a scratch directory and
// a pseudo-terminal whose master side plays the consumer at the far end.

#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace korvane::platform::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A pseudo-terminal: the code under test opens slavePath, the test reads and
// closes the master side. The test keeps a slave descriptor of its own so
// that what was written stays readable after the port has closed.
class PtyPair {
public:
    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0
            || ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("openpty failed");
        slavePath_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair()
    {
        closeMaster();
        ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    // The consumer goes away: the terminal hangs up.
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Runs the event loop until `done` holds or `patience` has passed; whether it
// held. (QTRY_* cannot be used here: outside a QTest run a failing one just
// returns from the test and GoogleTest counts it as passed.)
template <typename Condition> bool waitFor(Condition done, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        QTest::qWait(1);
    }
    return true;
}

// Appends what a non-blocking descriptor holds now; false when it has failed.
inline bool drainInto(int fd, std::string& into)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        return n == 0 || errno == EAGAIN || errno == EINTR;
    }
}

// Reads a non-blocking descriptor while the Qt event loop runs, until `want`
// bytes have come or `patience` has passed.
inline std::string readWhileRunning(
    int fd, std::size_t want, std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    std::string got;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (got.size() < want && std::chrono::steady_clock::now() < giveUp) {
        if (!drainInto(fd, got))
            break;
        if (got.size() < want)
            QTest::qWait(2);
    }
    return got;
}

// Reads a blocking-or-not descriptor without the event loop, for use on a
// second thread while the code under test blocks the main thread.
inline std::string readOnThisThread(
    int fd, std::size_t want, std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    std::string got;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (got.size() < want) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd { fd, POLLIN, 0 };
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0 || !drainInto(fd, got))
            break;
    }
    return got;
}

// Where two byte streams first differ, for messages that do not dump
// kilobytes of sentences.
inline std::string firstDifference(const std::string& got, const std::string& want)
{
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    if (i == got.size() && i == want.size())
        return "none";
    return "at byte " + std::to_string(i) + " of " + std::to_string(want.size()) + " expected, "
        + std::to_string(got.size()) + " received";
}

// Numbered sentences, so that loss, repetition and reordering all show.
inline std::string numberedSentence(int n)
{
    std::string digits = std::to_string(n);
    return "$GPTST," + std::string(6 - digits.size(), '0') + digits + ",A,4800,N,8,1*00\r\n";
}

} // namespace korvane::platform::testing
