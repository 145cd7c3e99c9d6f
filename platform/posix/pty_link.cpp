#include "platform/posix/pty_link.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

constexpr const char* ptsFolder = "/dev/pts/";

std::string systemError(int error)
{
    return std::strerror(error);
}

std::string readLinkTarget(const std::string& path)
{
    std::array<char, 4096> target {};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return n < 0 ? std::string() : std::string(target.data(), static_cast<std::size_t>(n));
}

// A slave node lives exactly as long as some process holds its master open,
// so a node that is still there belongs to a live terminal.
bool terminalExists(const std::string& slavePath)
{
    struct stat st { };
    return ::stat(slavePath.c_str(), &st) == 0 || errno != ENOENT;
}

// A new link to `target` beside `link`, under a name nobody uses: symlink()
// refuses any name that exists, so another name is tried. "" on failure.
std::string freshLinkBeside(const std::string& link, const std::string& target, int& error)
{
    static unsigned counter = 0;
    error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string name = link + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (::symlink(target.c_str(), name.c_str()) == 0)
            return name;
        error = errno;
    }
    return {};
}

// Swaps the fresh link with the stale one and checks that what came out is
// the stale link that was judged; if `link` changed meanwhile, swaps back.
std::string replaceStaleLink(const std::string& link, const std::string& fresh, const std::string& stale)
{
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) {
        if (readLinkTarget(fresh) == stale) {
            ::unlink(fresh.c_str());
            return {};
        }
        ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        ::unlink(fresh.c_str());
        return link + " changed while it was being replaced; it was left alone.";
    }
    // A file system without exchange: a plain rename, still one step.
    if (errno == EINVAL && ::rename(fresh.c_str(), link.c_str()) == 0)
        return {};
    const int error = errno;
    ::unlink(fresh.c_str());
    return "Cannot replace the link " + link + ": " + systemError(error);
}

} // namespace

std::string placePtyLink(const std::string& link, const std::string& slavePath)
{
    struct stat st { };
    if (::lstat(link.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return "Cannot use " + link + ": " + systemError(errno);
        // symlink() never replaces, so a file appearing meanwhile is safe.
        if (::symlink(slavePath.c_str(), link.c_str()) != 0)
            return "Cannot create the link " + link + ": " + systemError(errno);
        return {};
    }
    if (!S_ISLNK(st.st_mode))
        return link + " exists and is not a link to a pseudo-terminal; it was left alone.";
    const std::string old = readLinkTarget(link);
    if (old.rfind(ptsFolder, 0) != 0)
        return link + " is a link to " + old + ", not to a pseudo-terminal; it was left alone.";
    if (terminalExists(old))
        return link + " names " + old + ", a terminal in use (perhaps by another Korvane); it was left alone.";
    int error = 0;
    const std::string fresh = freshLinkBeside(link, slavePath, error);
    if (fresh.empty())
        return "Cannot create the link " + link + ": " + systemError(error);
    return replaceStaleLink(link, fresh, old);
}

void removePtyLink(const std::string& link, const std::string& slavePath)
{
    if (!link.empty() && readLinkTarget(link) == slavePath)
        ::unlink(link.c_str());
}

bool isPseudoTerminalMaster(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // 5:2 is the multiplexer (/dev/ptmx and /dev/pts/ptmx); major 2 holds the
    // old-style masters.
    const unsigned maj = major(st.st_rdev);
    return (maj == 5 && minor(st.st_rdev) == 2) || maj == 2;
}

} // namespace korvane::platform
