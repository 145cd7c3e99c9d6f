#include "platform/posix/posix_settings_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/write_all.h"

namespace korvane::platform {
namespace {

std::string systemError(int error)
{
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports an error (a late write error).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the bytes must go: the path itself, or the file a symbolic link at it
// names (through any chain of links). Empty with `problem` set when there is
// no such place.
std::string targetOf(const std::string& path, std::string& problem)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return path;
        problem = path + ": " + systemError(errno);
        return {};
    }
    if (!S_ISLNK(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        problem = path + " is a link to nothing that can be written (" + systemError(errno) + ")";
        return {};
    }
    return resolved.get();
}

// Opens a new file beside `target` under a name nobody has: O_EXCL refuses
// any name that exists, so nothing of anyone else's is ever overwritten.
int createBeside(const std::string& target, mode_t mode, std::string& name)
{
    static unsigned counter = 0;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        error = errno;
    }
    errno = error;
    return -1;
}

// Gives the new file the old one's owner where we may. An ordinary user may
// not give a file away; then the file becomes theirs, as any rewrite would.
void keepOwner(int fd, const struct stat& old)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return;
}

SettingsStore::Written failed(std::string problem)
{
    return { false, std::move(problem) };
}

// How long a save or a read waits for another program's save to finish.
// Korvane holds the lock for milliseconds; a program that holds it longer
// must neither freeze the window nor hold up its end past the shutdown's
// deadline: the save is then refused with the reason, and the old file stays.
constexpr auto lockWaitLimit = std::chrono::milliseconds(500);
constexpr auto lockRetryPause = std::chrono::milliseconds(2);

enum class Locked { Yes, Busy, Unsupported };

// Takes a lock (LOCK_SH or LOCK_EX) on the file, waiting a bounded time for
// whoever holds it. A file system without locks is used without.
Locked lockFile(int fd, int how)
{
    const auto giveUp = std::chrono::steady_clock::now() + lockWaitLimit;
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0)
            return Locked::Yes;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Locked::Unsupported;
        if (std::chrono::steady_clock::now() >= giveUp)
            return Locked::Busy;
        std::this_thread::sleep_for(lockRetryPause);
    }
}

// Up to kMaxBytes of the open file from its start, and whether it goes on;
// nothing when it cannot be read at all.
std::optional<SettingsStore::Content> readOpen(int fd)
{
    SettingsStore::Content content;
    // One byte more than is kept tells whether the file goes on.
    std::string buffer(SettingsStore::kMaxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && got == 0)
            return std::nullopt;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    content.cut = got > SettingsStore::kMaxBytes;
    buffer.resize(content.cut ? SettingsStore::kMaxBytes : got);
    content.bytes = std::move(buffer);
    return content;
}

bool pwriteAll(int fd, std::string_view bytes, off_t at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder is closed to us but the file is not, and we hold its lock:
// rewrite it where it is, so that a failure leaves the old content. The part
// beyond the old end is written first; if it does not fit (a full disk), the
// file is cut back to its old length, which never needs space, and nothing
// old was touched. Only then are the old bytes overwritten, in blocks the
// file already has, and the file cut to its new length.
SettingsStore::Written rewriteInPlace(int fd, const std::string& target, off_t oldSize, const std::string& bytes)
{
    const auto newSize = static_cast<off_t>(bytes.size());
    const std::string_view all(bytes);
    if (newSize > oldSize) {
        if (!pwriteAll(fd, all.substr(static_cast<std::size_t>(oldSize)), oldSize) || ::fsync(fd) != 0) {
            const int error = errno;
            if (::ftruncate(fd, oldSize) != 0 || ::fsync(fd) != 0)
                return failed(
                    "cannot write " + target + ", and its old end could not be restored: " + systemError(errno));
            return failed("cannot write " + target + ": " + systemError(error) + "; it was left as it was");
        }
    }
    if (!pwriteAll(fd, all.substr(0, static_cast<std::size_t>(std::min(oldSize, newSize))), 0)
        || (newSize < oldSize && ::ftruncate(fd, newSize) != 0) || ::fsync(fd) != 0)
        return failed("cannot write " + target + ": " + systemError(errno));
    return { true, {} };
}

// Writes `bytes` to a new file beside `target` and renames it over the
// target, so that a reader sees the old file or the new one, whole. `old` is
// the target's state when it exists. A folder closed to us is said by
// `closedFolder`, with nothing written.
SettingsStore::Written replaceByRename(
    const std::string& target, const struct stat* old, const std::string& bytes, bool& closedFolder)
{
    closedFolder = false;
    std::string temp;
    // A new file gets what the umask leaves of 0666, as any new file would.
    Descriptor fd(createBeside(target, old ? (old->st_mode & 0600) : 0666, temp));
    if (fd.get() < 0) {
        const int error = errno;
        closedFolder = old && (error == EACCES || error == EPERM);
        return failed("cannot write in " + folderOf(target) + ": " + systemError(error));
    }
    bool ok = true;
    if (old) {
        keepOwner(fd.get(), *old);
        ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int error = errno;
    ok = fd.close() && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return { true, {} };
    const int renameError = errno;
    ::unlink(temp.c_str());
    return failed("cannot write " + target + ": " + systemError(ok ? renameError : error));
}

} // namespace

PosixSettingsStore::PosixSettingsStore(std::string path)
    : path_(std::move(path))
{
}

std::optional<SettingsStore::Content> PosixSettingsStore::read()
{
    // A FIFO or a device is never opened: opening one can wait for ever.
    struct stat st { };
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // It may have been swapped since; O_NONBLOCK keeps even that from waiting.
    Descriptor fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // A save in place holds the file's lock until it is whole again. One
    // that keeps it longer than the limit is not waited for: the file is
    // read as it is.
    lockFile(fd.get(), LOCK_SH);
    return readOpen(fd.get());
}

SettingsStore::Written PosixSettingsStore::write(const std::string& bytes)
{
    return update([&bytes](const std::optional<Content>&) { return bytes; });
}

SettingsStore::Written PosixSettingsStore::update(const Change& change)
{
    std::string problem;
    const std::string target = targetOf(path_, problem);
    if (target.empty())
        return failed(problem);

    // Each save holds the file's lock from its read to its write. A save by
    // rename puts a new file in the old one's place, so one that waited for
    // the lock may find it held the old file: it starts again on the new.
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat st { };
        if (::stat(target.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return failed(target + ": " + systemError(errno));
            bool closedFolder = false;
            return replaceByRename(target, nullptr, change(std::nullopt), closedFolder);
        }
        if (!S_ISREG(st.st_mode))
            return failed(target + " is not a regular file; it was left alone");
        // The kernel's own rule for the effective user: read-only means
        // read-only, except to whoever may write anything.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return failed(target + " is write-protected; it was left alone");
        // Read and written through one descriptor; a file we may write but
        // not read is saved without what it held, as before.
        const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int opened = ::open(target.c_str(), O_RDWR | flags);
        const bool readable = opened >= 0 || errno != EACCES;
        if (!readable)
            opened = ::open(target.c_str(), O_WRONLY | flags);
        Descriptor fd(opened);
        if (fd.get() < 0)
            return failed("cannot write " + target + ": " + systemError(errno));
        if (lockFile(fd.get(), LOCK_EX) == Locked::Busy)
            return failed(target + " is held by another program's save; it was left alone");
        struct stat held { };
        struct stat now { };
        if (::fstat(fd.get(), &held) != 0)
            return failed("cannot write " + target + ": " + systemError(errno));
        if (!S_ISREG(held.st_mode))
            return failed(target + " is not a regular file; it was left alone");
        if (::stat(target.c_str(), &now) != 0 || !sameFile(held, now))
            continue; // replaced while we waited
        const std::string bytes = change(readable ? readOpen(fd.get()) : std::nullopt);
        bool closedFolder = false;
        auto written = replaceByRename(target, &held, bytes, closedFolder);
        if (!closedFolder)
            return written;
        return rewriteInPlace(fd.get(), target, held.st_size, bytes);
    }
    return failed(target + " keeps being replaced by another program; it was left alone");
}

} // namespace korvane::platform
