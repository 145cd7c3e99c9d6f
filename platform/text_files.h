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

// A file played line by line while it may still be growing: a log being
// written, a FIFO, a pipe. next() never waits: what has not arrived yet is
// NotYet, and the caller asks again later. A line ends at CR LF, at LF or at
// a lone CR; the line end is not part of the line.
class LineStream {
public:
    enum class Status {
        Line, // `line` holds the next line
        NotYet, // no whole line has arrived yet; more may come
        End, // every line has been given out
        Error, // the file cannot be read on (a read error, or a line too long)
    };
    virtual ~LineStream() = default;
    virtual Status next(std::string& line) = 0;
};

// Opens files for streaming playback without ever blocking: a FIFO with no
// writer yet opens at once and has no lines yet.
class LineStreams {
public:
    virtual ~LineStreams() = default;
    // Nothing when the file cannot be opened for reading (or is a directory).
    virtual std::unique_ptr<LineStream> openLineStream(const std::string& path) = 0;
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
