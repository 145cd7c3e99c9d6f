#include "platform/posix/posix_text_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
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
            const std::size_t room = readableNow();
            if (room == 0)
                return endOfFile(line);
            const ssize_t n = ::read(fd_, buffer_.get(), room);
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
            return endOfFile(line);
        }
    }

private:
    bool writerHasClosed() const
    {
        pollfd p { fd_, POLLIN, 0 };
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
    }

    // How much the next read may take. A regular file is looked at before
    // every read: once it is seen smaller than it was, it ends at the
    // smallest size seen, so that bytes written after a cut are never joined
    // to the line the cut ended.
    std::size_t readableNow()
    {
        if (!regular_)
            return PosixTextFiles::kReadBufferSize;
        struct stat st { };
        if (::fstat(fd_, &st) != 0)
            return PosixTextFiles::kReadBufferSize; // the read says what is wrong
        if (st.st_size < std::max(largestSeen_, consumed_))
            endsAt_ = std::min(endsAt_.value_or(st.st_size), st.st_size);
        largestSeen_ = std::max(largestSeen_, st.st_size);
        if (!endsAt_)
            return PosixTextFiles::kReadBufferSize;
        if (*endsAt_ <= consumed_)
            return 0;
        return static_cast<std::size_t>(
            std::min<off_t>(*endsAt_ - consumed_, static_cast<off_t>(PosixTextFiles::kReadBufferSize)));
    }

    Status endOfFile(std::string& line)
    {
        ended_ = true;
        if (splitter_.unfinished().empty() || !lastLineWasComplete())
            return Status::End;
        line = splitter_.takeUnfinished();
        return Status::Line;
    }

    // A last line without an end is a line only when all of it was in the
    // file when it was opened and the file never shrank under the reader:
    // otherwise it is the remainder of a cut, or a line its writer may still
    // be adding to.
    bool lastLineWasComplete()
    {
        if (!regular_)
            return true;
        readableNow(); // notices a shrink since the last read
        return !endsAt_ && consumed_ <= sizeAtOpen_;
    }

    int fd_;
    bool regular_;
    bool fifo_;
    off_t sizeAtOpen_;
    off_t consumed_ = 0;
    off_t largestSeen_ = sizeAtOpen_;
    std::optional<off_t> endsAt_; // set once the file was seen to shrink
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

std::unique_ptr<LineStream> PosixTextFiles::openToCount(const std::string& path)
{
    // Looked at before it is opened: even opening a FIFO as a second reader
    // would be seen by its writer.
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const int fd = openForLines(path, O_NONBLOCK | O_CLOEXEC | O_NOCTTY, st);
    if (fd < 0)
        return nullptr;
    if (!S_ISREG(st.st_mode)) { // replaced meanwhile
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileLineStream>(fd, st);
}

} // namespace korvane::platform
