#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform {

// Splits a stream of bytes into lines as they arrive. A line ends at CR LF, at
// LF or at a lone CR; the line end is not part of the line, and an empty line
// between two line ends stays an empty line. A CR ends its line at once, so a
// line is complete even while the byte after it has not arrived yet; an LF
// that then follows belongs to the same line end.
class LineSplitter {
public:
    // A line that grows past `maxLineLength` bytes without an end makes the
    // splitter stop taking bytes (tooLong()): memory stays bounded, and the
    // line is neither cut into pieces nor dropped in silence.
    explicit LineSplitter(std::size_t maxLineLength)
        : max_(maxLineLength)
    {
    }

    // Takes bytes from the front of `data` until a line ends, and returns
    // that line; nothing when `data` ran out first (or the line is too long).
    std::optional<std::string> feed(std::string_view& data)
    {
        while (!data.empty() && !tooLong()) {
            if (lfClosesLastLine_) {
                lfClosesLastLine_ = false;
                if (data.front() == '\n') {
                    data.remove_prefix(1);
                    continue;
                }
            }
            const std::size_t end = data.find_first_of("\r\n");
            const std::size_t take
                = std::min(end == std::string_view::npos ? data.size() : end, max_ + 1 - partial_.size());
            partial_.append(data.substr(0, take));
            data.remove_prefix(take);
            if (tooLong() || end == std::string_view::npos || take < end)
                continue;
            lfClosesLastLine_ = data.front() == '\r';
            data.remove_prefix(1);
            std::string line;
            line.swap(partial_);
            return line;
        }
        return std::nullopt;
    }

    // The bytes of a line whose end has not come yet.
    const std::string& unfinished() const { return partial_; }
    std::string takeUnfinished()
    {
        std::string line;
        line.swap(partial_);
        return line;
    }
    bool tooLong() const { return partial_.size() > max_; }

private:
    std::size_t max_;
    std::string partial_;
    bool lfClosesLastLine_ = false;
};

} // namespace korvane::platform
