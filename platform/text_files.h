#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane::platform {

// Reads a text file one line at a time, streaming: the file is never held
// whole. Lines end with LF or CR LF; the line end is not part of the line; a
// last line without an end is still a line; any bytes are passed through.
class LineReader {
public:
    virtual ~LineReader() = default;
    // The next line, or nothing at the end of the file (or on a read error).
    virtual std::optional<std::string> readLine() = 0;
};

class TextFiles {
public:
    virtual ~TextFiles() = default;
    // Nothing when the file cannot be opened for reading.
    virtual std::unique_ptr<LineReader> openForReading(const std::string& path) = 0;
    // Replaces the file with `lines`, each ended by CR LF. False on failure.
    virtual bool writeLines(const std::string& path, const std::vector<std::string>& lines) = 0;
};

} // namespace korvane::platform
