#include "platform/fake/fake_text_files.h"

#include <algorithm>

namespace korvane::platform {
namespace {

class StringLineReader : public LineReader {
public:
    StringLineReader(std::string text, int& openCount)
        : text_(std::move(text))
        , openCount_(openCount)
    {
        ++openCount_;
    }
    ~StringLineReader() override { --openCount_; }

    std::optional<std::string> readLine() override
    {
        if (pos_ >= text_.size())
            return std::nullopt;
        auto end = text_.find('\n', pos_);
        std::string line;
        if (end == std::string::npos) {
            // A last line without an end keeps a lone CR, as on disk.
            line = text_.substr(pos_);
            pos_ = text_.size();
            return line;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
    int& openCount_;
};

} // namespace

std::unique_ptr<LineReader> FakeTextFiles::openForReading(const std::string& path)
{
    auto it = contents.find(path);
    if (it == contents.end())
        return nullptr;
    return std::make_unique<StringLineReader>(it->second, openReaders);
}

bool FakeTextFiles::writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (std::find(unwritable.begin(), unwritable.end(), path) != unwritable.end())
        return false;
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    contents[path] = text;
    return true;
}

} // namespace korvane::platform
