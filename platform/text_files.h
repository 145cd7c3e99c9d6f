#pragma once

#include <memory>
#include <string>

namespace korvane::platform {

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
    // Nothing when the file cannot be opened for reading (or is a directory);
    // `reason` then says why in the system's words ("No such file or
    // directory", "Is a directory").
    virtual std::unique_ptr<LineStream> openLineStream(const std::string& path, std::string& reason) = 0;
    // A second reader of a regular file, to count its lines beside the one
    // that plays it. Nothing for a FIFO, a pipe or a device, whose lines a
    // second reader would take away from the playback, or for a file that
    // cannot be opened.
    virtual std::unique_ptr<LineStream> openToCount(const std::string& path) = 0;
    // The same, for a caller that needs no reason.
    std::unique_ptr<LineStream> openLineStream(const std::string& path)
    {
        std::string unused;
        return openLineStream(path, unused);
    }
};

} // namespace korvane::platform
