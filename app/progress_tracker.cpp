/*
 * Ties a playback's progress to the window state. A Command4Visible change starts or ends the
 * following, and sent counts the lines. A repeating refresh tick raises onPosition and, with the
 * status line on, counts the file a part at a time and rewrites the status.
 */
#include "app/progress_tracker.h"

#include <algorithm>

#include "app/progress_text.h"

namespace korvane::app {

ProgressTracker::ProgressTracker(Parts parts, bool statusLine)
    : parts_(std::move(parts))
    , statusLine_(statusLine)
{
    parts_.refresh->onTick = [this] { refresh(); };
    subscription_ = parts_.state.subscribe([this](Control control) {
        if (control == Control::Command4Visible)
            phaseChanged();
    });
}

ProgressTracker::~ProgressTracker()
{
    // onTick is cleared before the timer is stopped, so the timer keeps no call into this object
    // once it is being destroyed.
    parts_.state.unsubscribe(subscription_);
    parts_.refresh->onTick = nullptr;
    parts_.refresh->stop();
}

void ProgressTracker::phaseChanged()
{
    const bool underWay = parts_.state.command4Visible.get();
    // An empty nmeaFilePath means a simulation, which is not followed.
    if (underWay && !following_ && !parts_.state.nmeaFilePath.empty())
        begin();
    else if (!underWay && following_)
        finish();
}

void ProgressTracker::begin()
{
    following_ = true;
    sent_ = 0;
    recorded_.clear();
    shownSent_ = -1;
    counted_ = 0;
    total_.reset();
    samples_.clear();
    counting_.reset();
    if (statusLine_)
        counting_ = parts_.files.openToCount(parts_.state.nmeaFilePath);
    if (onPosition)
        onPosition(0, "");
    samples_.emplace_back(parts_.clock.monotonicSeconds(), 0);
    parts_.refresh->start(kRefreshMs);
}

void ProgressTracker::finish()
{
    following_ = false;
    counting_.reset();
    parts_.refresh->stop();
    // The last position stands; the status line goes with the playback.
    refresh();
    if (statusLine_)
        parts_.sink.status("");
}

void ProgressTracker::sent(const std::string& line)
{
    if (!following_)
        return;
    ++sent_;
    if (auto time = recordedTime(line))
        recorded_ = std::move(*time);
}

void ProgressTracker::countSome()
{
    if (!counting_)
        return;
    std::string line;
    for (long n = 0; n < kCountedPerRefresh; ++n) {
        switch (counting_->next(line)) {
        case platform::LineStream::Status::Line:
            ++counted_;
            continue;
        case platform::LineStream::Status::End:
            // With a count limit, the total is the smaller of the file's lines and the limit: 5000
            // lines with a limit of 100 give 100.
            total_ = countLimit_ ? std::min(counted_, *countLimit_) : counted_;
            counting_.reset();
            return;
        default:
            // A FIFO or pipe, or a file that cannot be read on: no total.
            counting_.reset();
            return;
        }
    }
}

// At the rate of the last kRateSeconds, once a second of it has passed.
std::optional<double> ProgressTracker::secondsLeft(double now)
{
    samples_.emplace_back(now, sent_);
    // The base is the newest sample at least kRateSeconds old.
    while (samples_.size() > 1 && samples_[1].first <= now - kRateSeconds)
        samples_.pop_front();
    if (!total_)
        return std::nullopt;
    const auto& [since, sentThen] = samples_.front();
    const double seconds = now - since;
    const long lines = sent_ - sentThen;
    if (seconds < 1.0 || lines <= 0)
        return std::nullopt;
    // Example: total 5000, 1234 sent now and 1000 sent five seconds ago gives 3766 * 5 / 234,
    // about 80.5 s.
    return static_cast<double>(std::max(0L, *total_ - sent_)) * seconds / static_cast<double>(lines);
}

void ProgressTracker::refresh()
{
    // The timer is started again on every tick while a playback is being followed.
    if (following_)
        parts_.refresh->start(kRefreshMs);
    if (sent_ != shownSent_ && onPosition)
        onPosition(sent_, recorded_);
    shownSent_ = sent_;
    if (!statusLine_)
        return;
    countSome();
    const auto left = secondsLeft(parts_.clock.monotonicSeconds());
    if (following_)
        parts_.sink.status(progressText({ sent_, total_, recorded_, left }));
}

} // namespace korvane::app
