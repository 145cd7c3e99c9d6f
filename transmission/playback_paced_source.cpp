#include "transmission/playback_paced_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "nmea/sentence_time.h"

namespace korvane {

namespace {

// A tick this much after its epoch was due is a pause, not a slow loop.
constexpr double pauseSeconds = 1.0;
// How early a tick may come and still count as on time (timers round).
constexpr double earlySeconds = 0.0005;
// How soon a source with nothing read yet (a FIFO not written yet) looks again.
constexpr int lookAgainMs = 20;

} // namespace

PlaybackPacedSource::PlaybackPacedSource(PlaybackPlan plan, std::unique_ptr<platform::LineStream> stream, Reopen reopen,
    Clock& clock, ReadingReport report, Notice notice)
    : plan_(plan)
    , stream_(std::move(stream))
    , reopen_(std::move(reopen))
    , clock_(clock)
    , report_(std::move(report))
    , notice_(std::move(notice))
{
    skipping_ = plan_.fromMsOfDay.has_value();
}

PlaybackPacedSource::Status PlaybackPacedSource::readAhead()
{
    while (queue_.empty()) {
        if (failed_)
            return Status::Error;
        if (finished_)
            return Status::End;
        if (passEnded_) {
            nextPass();
            continue;
        }
        std::string text;
        last_ = stream_->next(text);
        if (last_ == Status::Line)
            admit(std::move(text));
        else if (last_ == Status::End)
            passEnded_ = true;
        else
            return last_;
    }
    return Status::Line;
}

void PlaybackPacedSource::admit(std::string text)
{
    ++lineNumber_;
    const nmea::LineEpoch epoch = splitter_.next(text);
    if (intervalFallback_) {
        queue_.push_back({ std::move(text), 0 });
        admittedThisPass_ = true;
        return;
    }
    if (!epoch.timed && !timedThisPass_) {
        leading_.push_back(std::move(text)); // their epoch is the first time's
        return;
    }
    if (epoch.timed && !timedThisPass_) {
        timedThisPass_ = true;
        timesSeen_ = true;
    }
    if (epoch.newTimeBase && plan_.recordedPace && !newBaseSaid_) {
        newBaseSaid_ = true;
        if (notice_)
            notice_("the recorded time goes back or jumps by more than an hour at line " + std::to_string(lineNumber_)
                + "; the pace starts again from there");
    }
    const long long msOfDay = epoch.msOfDay.value_or(0);
    if (skipping_) {
        if (msOfDay < *plan_.fromMsOfDay) {
            leading_.clear();
            return;
        }
        skipping_ = false;
    }
    if (plan_.toMsOfDay && msOfDay > *plan_.toMsOfDay) {
        leading_.clear();
        passEnded_ = true; // the rest of this pass is after the range
        return;
    }
    for (auto& before : leading_)
        queue_.push_back({ std::move(before), epoch.offsetMs });
    leading_.clear();
    queue_.push_back({ std::move(text), epoch.offsetMs });
    admittedThisPass_ = true;
}

// The end of the file (or of the range): a recording with no times at all
// is sent as it is; then the next pass, or the end.
bool PlaybackPacedSource::nextPass()
{
    if (!timesSeen_ && !intervalFallback_) {
        intervalFallback_ = true;
        if (plan_.recordedPace && notice_)
            notice_("the recording has no times; it is played one line per interval");
        for (auto& line : leading_)
            queue_.push_back({ std::move(line), 0 });
        admittedThisPass_ = admittedThisPass_ || !leading_.empty();
    }
    leading_.clear();
    // A pass that sent nothing (an empty file, a range with nothing in it)
    // would loop for ever without a line: it ends.
    if (!plan_.loop || !admittedThisPass_) {
        finished_ = true;
        return false;
    }
    auto again = reopen_ ? reopen_() : nullptr;
    if (!again) {
        failed_ = true;
        return false;
    }
    stream_ = std::move(again);
    splitter_.startPass();
    passEnded_ = false;
    timedThisPass_ = false;
    admittedThisPass_ = false;
    skipping_ = plan_.fromMsOfDay.has_value();
    lineNumber_ = 0;
    return true;
}

SourceStep PlaybackPacedSource::stepWhenNothingIsDue() const
{
    if (failed_ || last_ == Status::Error)
        return SourceStep::Failed;
    return finished_ ? SourceStep::Ended : SourceStep::NotReady;
}

SourceStep PlaybackPacedSource::start()
{
    readAhead();
    return queue_.empty() ? stepWhenNothingIsDue() : SourceStep::NotReady;
}

double PlaybackPacedSource::dueSeconds(long long offsetMs) const
{
    return startSeconds_ + shiftSeconds_ + static_cast<double>(offsetMs - firstOffsetMs_) / 1000.0 / plan_.rate;
}

long long PlaybackPacedSource::wallClockMs()
{
    const ClockReading r = clock_.now();
    return daysFromCivil(r.year, r.month, r.day) * nmea::msPerDay + ((r.hour * 60LL + r.minute) * 60 + r.second) * 1000;
}

void PlaybackPacedSource::startClock(const Entry& first)
{
    started_ = true;
    firstOffsetMs_ = first.offsetMs;
    startSeconds_ = clock_.monotonicSeconds();
    if (plan_.retime)
        startUtcMs_ = wallClockMs();
}

std::string PlaybackPacedSource::outgoing(const Entry& entry) const
{
    return plan_.retime ? nmea::retimed(entry.text, startUtcMs_ + (entry.offsetMs - firstOffsetMs_)) : entry.text;
}

SourceStep PlaybackPacedSource::tick(SentenceLine& line)
{
    waitMs_ = -1;
    lastSent_ = 1;
    if (paced() && plan_.asFastAsTaken)
        return tickAsFastAsTaken(line);
    if (queue_.empty())
        readAhead();
    if (queue_.empty())
        return stepWhenNothingIsDue();
    Entry& due = queue_.front();
    if (!started_) {
        startClock(due);
    } else if (paced()) {
        const double now = clock_.monotonicSeconds();
        const double dueAt = dueSeconds(due.offsetMs);
        if (now < dueAt - earlySeconds) {
            waitMs_ = std::max(1, static_cast<int>(std::lround((dueAt - now) * 1000.0)));
            return SourceStep::NotReady;
        }
        if (now - dueAt > pauseSeconds)
            shiftSeconds_ += now - dueAt;
    }
    if (!line.hasRoomForLine())
        return SourceStep::NotReady;
    if (!reported_) {
        reported_ = true;
        frontText_ = outgoing(due);
        if (report_)
            report_(nmea::parse(frontText_));
        if (!line.open())
            return SourceStep::NotReady;
    }
    if (!line.put(frontText_))
        return SourceStep::NotReady;
    queue_.pop_front();
    reported_ = false;
    return SourceStep::Sent;
}

// As many lines as the line has room for go out in one write; a batch the
// line refuses waits whole for the next tick, already reported.
SourceStep PlaybackPacedSource::tickAsFastAsTaken(SentenceLine& line)
{
    const std::size_t room = line.roomForBurst();
    if (room == 0)
        return SourceStep::NotReady;
    const std::optional<long> left = line.linesLeft();
    std::size_t bytes = 0;
    for (const auto& held : batch_)
        bytes += held.size() + 2;
    while (bytes < room && (!left || static_cast<long>(batch_.size()) < *left)) {
        if (queue_.empty())
            readAhead();
        if (queue_.empty())
            break;
        if (!started_)
            startClock(queue_.front());
        batch_.push_back(outgoing(queue_.front()));
        queue_.pop_front();
        bytes += batch_.back().size() + 2;
        if (report_)
            report_(nmea::parse(batch_.back()));
        if (!line.open())
            return SourceStep::NotReady;
    }
    if (batch_.empty())
        return stepWhenNothingIsDue();
    if (!line.putAll(batch_))
        return SourceStep::NotReady;
    lastSent_ = static_cast<long>(batch_.size());
    batch_.clear();
    return SourceStep::Sent;
}

SourceStep PlaybackPacedSource::afterSent()
{
    const Status status = readAhead();
    if (status == Status::End)
        return SourceStep::Ended;
    if (status == Status::Error)
        return SourceStep::Failed;
    return SourceStep::Sent;
}

int PlaybackPacedSource::nextTickMs(int intervalMs)
{
    if (!paced())
        return intervalMs;
    if (!started_ || plan_.asFastAsTaken)
        return 0;
    if (queue_.empty())
        return std::min(intervalMs, lookAgainMs);
    const double wait = dueSeconds(queue_.front().offsetMs) - clock_.monotonicSeconds();
    // Rounded: a tick up to half a millisecond early counts as on time.
    return wait <= 0 ? 0 : static_cast<int>(std::lround(wait * 1000.0));
}

bool PlaybackPacedSource::moreDueNow()
{
    if (!paced() || queue_.empty())
        return false;
    // As fast as taken, a turn of the loop is one batch, so that the outputs
    // pass on what it gave them before the next one.
    if (plan_.asFastAsTaken)
        return false;
    return dueSeconds(queue_.front().offsetMs) <= clock_.monotonicSeconds() + earlySeconds;
}

int PlaybackPacedSource::notReadyDelayMs(int retryMs)
{
    if (waitMs_ > 0)
        return waitMs_;
    return paced() && plan_.asFastAsTaken ? 1 : retryMs;
}

} // namespace korvane
