#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "nmea/epoch_splitter.h"
#include "platform/text_files.h"
#include "transmission/playback_plan.h"
#include "transmission/sentence_source.h"

namespace korvane {

// A recorded file played as its PlaybackPlan says: at its recorded pace (each
// epoch due at its recorded offset from the first, divided by the rate, on
// the monotonic clock, so that no wait adds up to a drift; its lines back to
// back), or one line per interval; looped, cut to a time range, re-timed.
//
// As the default playback, every line goes out whole and in file order, a
// line the line cannot take waits for it, and what is not yet written into a
// FIFO is waited for; a line is reported once, before it is first offered.
//
// A tick that comes more than a second after its epoch was due (the process
// was stopped and continued, the machine slept, a slow line held the lines
// back) moves the recording's clock on by the lateness: the recording goes
// on from where it was, without a burst of everything due meanwhile.
//
// A recording without any time is played one line per interval, said once.
class PlaybackPacedSource : public SentenceSource {
public:
    using Reopen = std::function<std::unique_ptr<platform::LineStream>()>;
    using Notice = std::function<void(const std::string&)>;

    PlaybackPacedSource(PlaybackPlan plan, std::unique_ptr<platform::LineStream> stream, Reopen reopen, Clock& clock,
        ReadingReport report, Notice notice);

    SourceStep start() override;
    SourceStep tick(SentenceLine& line) override;
    SourceStep afterSent() override;
    int nextTickMs(int intervalMs) override;
    bool moreDueNow() override;
    int notReadyDelayMs(int retryMs) override;
    long linesSent() override { return lastSent_; }

private:
    using Status = platform::LineStream::Status;
    struct Entry {
        std::string text;
        long long offsetMs = 0;
    };

    Status readAhead();
    void admit(std::string text);
    bool nextPass();
    SourceStep stepWhenNothingIsDue() const;
    SourceStep tickAsFastAsTaken(SentenceLine& line);
    void startClock(const Entry& first);
    std::string outgoing(const Entry& entry) const;
    bool paced() const { return plan_.recordedPace && !intervalFallback_; }
    double dueSeconds(long long offsetMs) const;
    long long wallClockMs();

    PlaybackPlan plan_;
    std::unique_ptr<platform::LineStream> stream_;
    Reopen reopen_;
    Clock& clock_;
    ReadingReport report_;
    Notice notice_;

    nmea::EpochSplitter splitter_;
    std::deque<Entry> queue_; // read, admitted and not yet sent
    std::vector<std::string> leading_; // untimed lines before the pass's first time
    Status last_ = Status::NotYet;
    bool passEnded_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool timedThisPass_ = false;
    bool admittedThisPass_ = false;
    bool skipping_ = false; // before --from in this pass
    bool timesSeen_ = false;
    bool intervalFallback_ = false;
    bool newBaseSaid_ = false;
    long lineNumber_ = 0; // in this pass

    bool reported_ = false; // the front line has been reported
    std::string frontText_; // ... as it goes out (re-timed)
    bool started_ = false; // the first line has gone out
    long long firstOffsetMs_ = 0;
    double startSeconds_ = 0; // monotonic, when the first line went out
    double shiftSeconds_ = 0; // pauses: how far the recording's clock was moved on
    long long startUtcMs_ = 0;
    int waitMs_ = -1; // after NotReady: how long until the front epoch is due
    // As fast as taken: lines read, reported and not yet taken by the line,
    // handed to it in one write.
    std::vector<std::string> batch_;
    long lastSent_ = 1; // lines of the last Sent step
};

} // namespace korvane
