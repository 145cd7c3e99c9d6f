#include "platform/fake/fake_text_files.h"

#include <algorithm>

#include "platform/line_splitter.h"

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

class FeedLineStream : public LineStream {
public:
    FeedLineStream(std::shared_ptr<FakeFeed> feed, int& openCount)
        : feed_(std::move(feed))
        , openCount_(openCount)
    {
        ++openCount_;
    }
    ~FeedLineStream() override { --openCount_; }

    Status next(std::string& line) override
    {
        std::string_view unread = std::string_view(feed_->arrived).substr(std::min(taken_, feed_->arrived.size()));
        const std::size_t before = unread.size();
        auto complete = splitter_.feed(unread);
        taken_ += before - unread.size();
        if (complete) {
            line = std::move(*complete);
            return Status::Line;
        }
        if (splitter_.tooLong() || feed_->readError)
            return Status::Error;
        if (!feed_->writerClosed)
            return Status::NotYet;
        if (splitter_.unfinished().empty())
            return Status::End;
        line = splitter_.takeUnfinished();
        return Status::Line;
    }

private:
    std::shared_ptr<FakeFeed> feed_;
    std::size_t taken_ = 0;
    LineSplitter splitter_ { FakeTextFiles::kMaxStreamLineLength };
    int& openCount_;
};

} // namespace

std::unique_ptr<LineStream> FakeTextFiles::openLineStream(const std::string& path)
{
    if (auto it = feeds.find(path); it != feeds.end())
        return std::make_unique<FeedLineStream>(it->second, openReaders);
    auto it = contents.find(path);
    if (it == contents.end())
        return nullptr;
    auto whole = std::make_shared<FakeFeed>(FakeFeed { it->second, true, false });
    return std::make_unique<FeedLineStream>(std::move(whole), openReaders);
}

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
