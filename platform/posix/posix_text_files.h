#pragma once

#include <cstddef>

#include "platform/text_files.h"

namespace korvane::platform {

// Text files on a POSIX file system.
//
// Reading streams through a fixed buffer, so a file of any size plays in
// constant memory. A line longer than kMaxLineLength (not counting its line
// end) is handed out in pieces of kMaxLineLength bytes, the rest as the last
// piece: a file with no line ends at all must not make memory grow without
// bound, and no NMEA sentence comes near that length. A read error ends the
// file as if it were the end.
//
// Playback streams (openLineStream) are opened and read without blocking, so
// a FIFO, a pipe or a terminal plays its lines as they come. A line may be up
// to kMaxStreamLineLength bytes and is never cut; a longer one is a read
// error. A regular file that shrinks under the reader (log rotation) ends
// there: the complete lines read before it shrank still go out, its cut last
// line does not. A last line without an end goes out when all of it was in
// the file when it was opened (or, on a pipe, when the writer has closed).
//
// Writing goes to a temporary file beside the target, synced and then renamed
// over it, so the target is either the old file or the complete new one.
class PosixTextFiles : public TextFiles, public LineStreams {
public:
    static constexpr std::size_t kMaxStreamLineLength = 1024 * 1024;

    static constexpr std::size_t kReadBufferSize = 64 * 1024;
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

    std::unique_ptr<LineReader> openForReading(const std::string& path) override;
    std::unique_ptr<LineStream> openLineStream(const std::string& path) override;
    bool writeLines(const std::string& path, const std::vector<std::string>& lines) override;
};

} // namespace korvane::platform
