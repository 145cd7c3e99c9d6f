#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/text_files.h"

namespace korvane::platform {

// What a test writes into a playback source that is still being written (a
// FIFO, a growing log): lines come as the test appends them.
struct FakeFeed {
    std::string arrived; // every byte written so far
    bool writerClosed = false; // after the last byte: the end
    bool readError = false; // after the last byte: a read error
};

// Recordings held in memory, split into lines at LF, CR LF or a lone CR by
// the same splitter as the real stream: a path in `contents` gives its
// lines, then the end; one in `feeds` gives what has arrived so far.
class FakeTextFiles : public LineStreams {
public:
    static constexpr std::size_t kMaxStreamLineLength = 4096;

    using LineStreams::openLineStream;
    // A path in neither map cannot be opened: "No such file or directory".
    std::unique_ptr<LineStream> openLineStream(const std::string& path, std::string& reason) override;
    // Only `contents` are regular files; a feed is a FIFO or pipe.
    std::unique_ptr<LineStream> openToCount(const std::string& path) override
    {
        return contents.count(path) ? openLineStream(path) : nullptr;
    }

    std::map<std::string, std::string> contents;
    std::map<std::string, std::shared_ptr<FakeFeed>> feeds;
    int openReaders = 0; // streams not yet destroyed
};

} // namespace korvane::platform
