/*
 * Wraps a platform line reader and keeps one line read ahead, so that atEnd turns true as the last
 * line is taken.
 */
#include "transmission/playback_file.h"

namespace korvane {

std::unique_ptr<PlaybackFile> PlaybackFile::open(platform::TextFiles& files, const std::string& path)
{
    auto reader = files.openForReading(path);
    if (!reader)
        return nullptr;
    return std::make_unique<PlaybackFile>(std::move(reader));
}

PlaybackFile::PlaybackFile(std::unique_ptr<platform::LineReader> reader)
    : reader_(std::move(reader))
    , ahead_(reader_->readLine())
{
}

std::optional<std::string> PlaybackFile::takeLine()
{
    if (!ahead_)
        return std::nullopt;
    std::optional<std::string> line = std::move(ahead_);
    // Reading the next line at once lets atEnd report the end before this line goes out.
    ahead_ = reader_->readLine();
    return line;
}

} // namespace korvane
