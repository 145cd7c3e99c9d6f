#pragma once

#include <cstddef>

#include "platform/text_files.h"

namespace korvane::platform {

// Recordings on a POSIX file system, played line by line.
//
// Streams are opened and read without blocking, so a FIFO, a pipe or a
// terminal plays its lines as they come. They read through a fixed buffer,
// so a file of any size plays in constant memory. A line may be up to
// kMaxStreamLineLength bytes and is never cut; a longer one is a read error.
// A regular file that shrinks under the reader (log rotation, or a cut ahead
// of it) ends at the smallest size seen: every complete line before that end
// still goes out, the cut last line does not, and nothing written after the
// cut is joined to it. A last line without an end goes out when all of it
// was in the file when it was opened and the file never shrank (or, on a
// pipe, when the writer has closed).
class PosixTextFiles : public LineStreams {
public:
    static constexpr std::size_t kMaxStreamLineLength = 1024 * 1024;
    static constexpr std::size_t kReadBufferSize = 64 * 1024;

    using LineStreams::openLineStream;
    std::unique_ptr<LineStream> openLineStream(const std::string& path, std::string& reason) override;
    std::unique_ptr<LineStream> openToCount(const std::string& path) override;
};

} // namespace korvane::platform
