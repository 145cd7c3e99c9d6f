#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/text_files.h"

namespace korvane {

// An NMEA file being played, read one line ahead so that the line about to be
// sent is known to be the last one before it goes out. Only two lines are
// held at a time, however large the file.
class PlaybackFile {
public:
    // Nothing when the file cannot be opened for reading.
    static std::unique_ptr<PlaybackFile> open(platform::TextFiles& files, const std::string& path);

    explicit PlaybackFile(std::unique_ptr<platform::LineReader> reader);

    // The next line of the file, or nothing when every line has been taken.
    std::optional<std::string> takeLine();
    // No line is left to take. A read error counts as the end of the file.
    bool atEnd() const { return !ahead_.has_value(); }

private:
    std::unique_ptr<platform::LineReader> reader_;
    std::optional<std::string> ahead_;
};

} // namespace korvane
