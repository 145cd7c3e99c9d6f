#include "platform/posix/posix_text_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/line_splitter.h"
#include "platform/posix/write_all.h"

namespace korvane::platform {
namespace {

constexpr std::size_t kCap = PosixTextFiles::kMaxLineLength;

class FileLineReader : public LineReader {
public:
    explicit FileLineReader(int fd)
        : fd_(fd)
        , buffer_(std::make_unique<char[]>(PosixTextFiles::kReadBufferSize))
    {
    }
    ~FileLineReader() override { ::close(fd_); }
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;

    std::optional<std::string> readLine() override
    {
        for (;;) {
            if (lineEnded_ || atEnd_) {
                if (line_.size() > kCap)
                    return takePiece();
                if (lineEnded_) {
                    lineEnded_ = false;
                    return std::exchange(line_, {});
                }
                if (line_.empty())
                    return std::nullopt;
                return std::exchange(line_, {});
            }
            // The line has run past the cap, unless the byte after the cap is
            // a CR that the next byte may still make a line end.
            if (line_.size() > kCap + 1 || (line_.size() == kCap + 1 && line_.back() != '\r'))
                return takePiece();
            if (pos_ == end_ && !fill()) {
                atEnd_ = true;
                continue;
            }
            // Never take in more than two bytes past the cap before deciding.
            const std::size_t n = std::min(end_ - pos_, kCap + 2 - line_.size());
            const char* start = buffer_.get() + pos_;
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', n));
            if (lf == nullptr) {
                line_.append(start, n);
                pos_ += n;
                continue;
            }
            line_.append(start, static_cast<std::size_t>(lf - start));
            pos_ += static_cast<std::size_t>(lf - start) + 1;
            if (!line_.empty() && line_.back() == '\r')
                line_.pop_back();
            lineEnded_ = true;
        }
    }

private:
    bool fill()
    {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.get(), PosixTextFiles::kReadBufferSize);
            if (n > 0) {
                pos_ = 0;
                end_ = static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
    }

    std::string takePiece()
    {
        std::string piece = line_.substr(0, kCap);
        line_.erase(0, kCap);
        return piece;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string line_; // the line being gathered, without its LF
    bool lineEnded_ = false;
    bool atEnd_ = false;
};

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
int openForLines(const std::string& path, int flags, struct stat& st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (S_ISREG(st.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

} // namespace

std::unique_ptr<LineReader> PosixTextFiles::openForReading(const std::string& path)
{
    struct stat st { };
    const int fd = openForLines(path, O_CLOEXEC, st);
    return fd < 0 ? nullptr : std::make_unique<FileLineReader>(fd);
}

std::unique_ptr<LineStream> PosixTextFiles::openLineStream(const std::string& path)
{
    // Non-blocking: opening a FIFO with no writer, or reading a quiet pipe,
    // must never hold up the caller.
    struct stat st { };
    const int fd = openForLines(path, O_NONBLOCK | O_CLOEXEC | O_NOCTTY, st);
    return fd < 0 ? nullptr : std::make_unique<FileLineStream>(fd, st);
}

bool PosixTextFiles::writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    // Same directory as the target, so the rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp makes the file private; keep the mode the old file had.
    struct stat st { };
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace korvane::platform
