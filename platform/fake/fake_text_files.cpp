/*
 * Opens in-memory line streams for tests: a path in `feeds` shares the test's live FakeFeed, and a
 * path in `contents` gets a fresh feed whose writer has already closed. Each stream re-splits the
 * feed's unread bytes on every next() and counts itself in `openReaders` while it lives.
 */
#include "platform/fake/fake_text_files.h"

#include <algorithm>

#include "platform/line_splitter.h"

namespace korvane::platform {
namespace {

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
        // The min keeps substr from throwing if `arrived` was shortened below what was already
        // taken.
        std::string_view unread = std::string_view(feed_->arrived).substr(std::min(taken_, feed_->arrived.size()));
        const std::size_t before = unread.size();
        auto complete = splitter_.feed(unread);
        // feed() drops the bytes it used from `unread`, so the shrink is what was taken: "ab\ncd"
        // leaving "cd" adds 3.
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
        // The writer closed mid-line: the unfinished bytes come out as a last line, and the next
        // call returns End.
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

std::unique_ptr<LineStream> FakeTextFiles::openLineStream(const std::string& path, std::string& reason)
{
    if (auto it = feeds.find(path); it != feeds.end())
        return std::make_unique<FeedLineStream>(it->second, openReaders);
    auto it = contents.find(path);
    if (it == contents.end()) {
        reason = "No such file or directory";
        return nullptr;
    }
    auto whole = std::make_shared<FakeFeed>(FakeFeed { it->second, true, false });
    return std::make_unique<FeedLineStream>(std::move(whole), openReaders);
}

} // namespace korvane::platform
