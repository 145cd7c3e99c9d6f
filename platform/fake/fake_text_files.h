#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_files.h"

namespace korvane::platform {

// What a test writes into a playback source that is still being written (a
// FIFO, a growing log): lines come as the test appends them.
struct FakeFeed {
    std::string arrived; // every byte written so far
    bool writerClosed = false; // after the last byte: the end
    bool readError = false; // after the last byte: a read error
};

// Files held in memory as whole contents, split into lines by the same rules
// as the real readers. openForReading: LF or CR LF, a lone CR kept, a last
// line without an end; lines are not cut into pieces, so keep them short.
// openLineStream: LF, CR LF or a lone CR (the same splitter as the real
// stream); a path in `contents` gives its lines, then the end; one in `feeds`
// gives what has arrived so far.
class FakeTextFiles : public TextFiles, public LineStreams {
public:
    static constexpr std::size_t kMaxStreamLineLength = 4096;

    std::unique_ptr<LineReader> openForReading(const std::string& path) override;
    std::unique_ptr<LineStream> openLineStream(const std::string& path) override;
    bool writeLines(const std::string& path, const std::vector<std::string>& lines) override;

    std::map<std::string, std::string> contents;
    // Paths that exist but cannot be written (a read-only directory).
    std::vector<std::string> unwritable;
    std::map<std::string, std::shared_ptr<FakeFeed>> feeds;
    int openReaders = 0; // readers and streams not yet destroyed
};

} // namespace korvane::platform
