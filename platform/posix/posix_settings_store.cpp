#include "platform/posix/posix_settings_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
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

// The folder is closed to us but the file is not: rewrite it where it is.
SettingsStore::Written rewriteInPlace(const std::string& target, const std::string& bytes)
{
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st { };
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return failed("cannot write " + target + ": " + systemError(errno));
    if (!S_ISREG(st.st_mode))
        return failed(target + " is not a regular file; it was left alone");
    if (::ftruncate(fd.get(), 0) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close())
        return failed("cannot write " + target + ": " + systemError(errno));
    return { true, {} };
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
    Content content;
    // One byte more than is kept tells whether the file goes on.
    std::string buffer(kMaxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && got == 0)
            return std::nullopt;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    content.cut = got > kMaxBytes;
    buffer.resize(content.cut ? kMaxBytes : got);
    content.bytes = std::move(buffer);
    return content;
}

SettingsStore::Written PosixSettingsStore::write(const std::string& bytes)
{
    std::string problem;
    const std::string target = targetOf(path_, problem);
    if (target.empty())
        return failed(problem);

    struct stat st { };
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return failed(target + ": " + systemError(errno));
    if (exists && !S_ISREG(st.st_mode))
        return failed(target + " is not a regular file; it was left alone");
    // The kernel's own rule for the effective user: read-only means read-only,
    // except to whoever may write anything.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return failed(target + " is write-protected; it was left alone");

    std::string temp;
    // A new file gets what the umask leaves of 0666, as any new file would.
    Descriptor fd(createBeside(target, exists ? (st.st_mode & 0600) : 0666, temp));
    if (fd.get() < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return rewriteInPlace(target, bytes);
        return failed("cannot write in " + folderOf(target) + ": " + systemError(error));
    }
    bool ok = true;
    if (exists) {
        keepOwner(fd.get(), st);
        ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int error = errno;
    ok = fd.close() && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return { true, {} };
    ::unlink(temp.c_str());
    return failed("cannot write " + target + ": " + systemError(ok ? errno : error));
}

} // namespace korvane::platform
