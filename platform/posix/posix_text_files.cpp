#include "platform/posix/posix_text_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/line_splitter.h"

namespace korvane::platform {
namespace {

class FileLineStream : public LineStream {
public:
    FileLineStream(int fd, const struct stat& st)
        : fd_(fd)
        , regular_(S_ISREG(st.st_mode))
        , fifo_(S_ISFIFO(st.st_mode))
        , sizeAtOpen_(regular_ ? st.st_size : 0)
        , buffer_(std::make_unique<char[]>(PosixTextFiles::kReadBufferSize))
        , splitter_(PosixTextFiles::kMaxStreamLineLength)
    {
    }
    ~FileLineStream() override { ::close(fd_); }
    FileLineStream(const FileLineStream&) = delete;
    FileLineStream& operator=(const FileLineStream&) = delete;

    Status next(std::string& line) override
    {
        if (ended_)
            return Status::End;
        for (;;) {
            if (auto complete = splitter_.feed(unread_)) {
                line = std::move(*complete);
                return Status::Line;
            }
            if (splitter_.tooLong())
                return Status::Error;
            const ssize_t n = ::read(fd_, buffer_.get(), PosixTextFiles::kReadBufferSize);
            if (n > 0) {
                consumed_ += n;
                unread_ = std::string_view(buffer_.get(), static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK ? Status::NotYet : Status::Error;
            // Nothing to read: on a pipe or FIFO that is the end only once a
            // writer has come and gone; before any writer came, more may come.
            if (fifo_ && !writerHasClosed())
                return Status::NotYet;
            ended_ = true;
            if (splitter_.unfinished().empty() || !lastLineWasComplete())
                return Status::End;
            line = splitter_.takeUnfinished();
            return Status::Line;
        }
    }

private:
    bool writerHasClosed() const
    {
        pollfd p { fd_, POLLIN, 0 };
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
    }

    // A last line without an end is a line when it is not the cut remainder
    // of a file that shrank, nor a line whose writer may still be adding to it.
    bool lastLineWasComplete() const
    {
        if (!regular_)
            return true;
        struct stat st { };
        if (::fstat(fd_, &st) != 0 || st.st_size < consumed_)
            return false; // truncated under us: the line read was cut
        return consumed_ <= sizeAtOpen_;
    }

    int fd_;
    bool regular_;
    bool fifo_;
    off_t sizeAtOpen_;
    off_t consumed_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::string_view unread_;
    LineSplitter splitter_;
    bool ended_ = false;
};

// Opens `path` for reading with `flags`; -1 when it cannot be opened or is a
// directory (which opens fine for reading but has no lines to give).
// -1 with errno saying why when the file cannot be read line by line.
int openForLines(const std::string& path, int flags, struct stat& st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (S_ISREG(st.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

} // namespace

std::unique_ptr<LineStream> PosixTextFiles::openLineStream(const std::string& path, std::string& reason)
{
    // Non-blocking: opening a FIFO with no writer, or reading a quiet pipe,
    // must never hold up the caller.
    struct stat st { };
    const int fd = openForLines(path, O_NONBLOCK | O_CLOEXEC | O_NOCTTY, st);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FileLineStream>(fd, st);
}

} // namespace korvane::platform
