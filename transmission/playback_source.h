#pragma once

#include <memory>
#include <string>

#include "platform/text_files.h"
#include "transmission/sentence_source.h"

namespace korvane {

// A recorded file, one line per tick, each line whole and in file order. A
// line the line cannot take yet waits for it (the pacing slips), and a line
// not yet written into a FIFO or pipe is waited for, so nothing is skipped;
// only the one line due is ever held. Each line is read and reported once,
// before it is first offered to the line. The file is read one line ahead, so
// the transmission ends right after the last line of a file that is complete.
class PlaybackSource : public SentenceSource {
public:
    PlaybackSource(std::unique_ptr<platform::LineStream> stream, ReadingReport report);

    SourceStep start() override;
    SourceStep tick(SentenceLine& line) override;
    SourceStep afterSent() override;

private:
    // Reads the next line into line_ when none is due; what the file said
    // when none could be read.
    platform::LineStream::Status readAhead();

    std::unique_ptr<platform::LineStream> stream_;
    ReadingReport report_;
    std::string line_; // the line due, when due_
    bool due_ = false; // line_ holds a line not sent yet
    bool reported_ = false; // ... and it has been reported
    platform::LineStream::Status last_ = platform::LineStream::Status::NotYet;
};

} // namespace korvane
