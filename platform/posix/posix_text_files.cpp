#include "platform/posix/posix_text_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::unique_ptr<LineReader> PosixTextFiles::openForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // A directory opens fine for reading but has no lines to give.
    struct stat st { };
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<FileLineReader>(fd);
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
