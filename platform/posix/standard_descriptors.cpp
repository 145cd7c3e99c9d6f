#include "platform/posix/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

void openMissingStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is taken, which is this one.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

StandardStream openStandardStreamWithoutBlocking(int standardFd)
{
    struct stat st { };
    if (::fstat(standardFd, &st) != 0)
        return {};
    // Above the standard numbers, so that nothing of ours is ever taken for one.
    if (S_ISSOCK(st.st_mode))
        return { ::fcntl(standardFd, F_DUPFD_CLOEXEC, 3), DescriptorWriter::Kind::Socket };
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        return { ::fcntl(standardFd, F_DUPFD_CLOEXEC, 3), DescriptorWriter::Kind::Stream };
    const std::string path = "/proc/self/fd/" + std::to_string(standardFd);
    const int opened = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened >= 0) {
        const int moved = opened >= 3 ? opened : ::fcntl(opened, F_DUPFD_CLOEXEC, 3);
        if (moved != opened)
            ::close(opened);
        return { moved, DescriptorWriter::Kind::Stream };
    }
    // A FIFO whose reader has gone (ENXIO) fails its writes anyway (EPIPE);
    // without /proc there is no other way not to wait.
    const int copy = ::fcntl(standardFd, F_DUPFD_CLOEXEC, 3);
    if (copy >= 0)
        ::fcntl(copy, F_SETFL, ::fcntl(copy, F_GETFL) | O_NONBLOCK);
    return { copy, DescriptorWriter::Kind::Stream };
}

} // namespace korvane::platform
