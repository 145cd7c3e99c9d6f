#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/text_files.h"
#include "state/window_state.h"
#include "transmission/sentence_source.h"

namespace korvane {

// A recorded file, one line per tick, each line whole and in file order. A
// line the line cannot take yet waits for it (the pacing slips), and a line
// not yet written into a FIFO or pipe is waited for, so nothing is skipped;
// only the one line due is ever held. The file is read one line ahead, so
// the transmission ends right after the last line of a file that is complete.
class PlaybackSource : public SentenceSource {
public:
    PlaybackSource(WindowState& state, std::unique_ptr<platform::LineStream> stream);

    SourceStep start() override;
    SourceStep tick(SentenceLine& line) override;
    SourceStep afterSent() override;

private:
    // Reads the next line into currentSentence when none is due; what the
    // file said when none could be read.
    platform::LineStream::Status readAhead();

    WindowState& state_;
    std::unique_ptr<platform::LineStream> stream_;
    bool due_ = false; // currentSentence holds a line not sent yet
    bool evaluated_ = false; // ... and the window already shows it
    platform::LineStream::Status last_ = platform::LineStream::Status::NotYet;
};

} // namespace korvane
