#include "nmea/epoch_splitter.h"

namespace korvane::nmea {
namespace {

constexpr long long maxJumpMs = 3'600'000;

} // namespace

LineEpoch EpochSplitter::next(std::string_view line)
{
    LineEpoch out;
    const bool firstOfPass = !started_;
    started_ = true;
    const auto time = sentenceTime(line);
    if (!time) {
        out.startsEpoch = firstOfPass;
        out.offsetMs = offset_;
        out.msOfDay = epochMsOfDay_;
        return out;
    }
    out.timed = true;
    everTimed_ = true;

    // The day this time falls on: the next one when the time of day went
    // back by almost a day (midnight passed), or the date's when one is given.
    // A date that disagrees within an epoch (a receiver that has just
    // learnt it) moves the anchor: the epoch was placed by its first line.
    long long day = day_;
    const bool sameTime = lastMsOfDay_ && time->msOfDay == *lastMsOfDay_;
    if (lastMsOfDay_ && time->msOfDay < *lastMsOfDay_ && time->msOfDay + msPerDay - *lastMsOfDay_ <= maxJumpMs)
        ++day;
    if (time->day) {
        if (!anchor_ || sameTime)
            anchor_ = *time->day - day;
        day = *time->day - *anchor_;
    }
    const long long absolute = day * msPerDay + time->msOfDay;
    day_ = day;
    lastMsOfDay_ = time->msOfDay;

    if (!lastAbsolute_) {
        // The first time of the pass: lines before it are its epoch already.
        baseAbsolute_ = absolute;
        out.startsEpoch = firstOfPass;
    } else if (absolute == *lastAbsolute_) {
        out.startsEpoch = false;
    } else if (absolute < *lastAbsolute_ || absolute - *lastAbsolute_ > maxJumpMs) {
        baseOffset_ = offset_ + stepAfterLast();
        baseAbsolute_ = absolute;
        out.startsEpoch = true;
        out.newTimeBase = true;
    } else {
        lastStep_ = absolute - *lastAbsolute_;
        out.startsEpoch = true;
    }
    lastAbsolute_ = absolute;
    offset_ = baseOffset_ + (absolute - baseAbsolute_);
    epochMsOfDay_ = time->msOfDay;
    out.offsetMs = offset_;
    out.msOfDay = epochMsOfDay_;
    return out;
}

void EpochSplitter::startPass()
{
    if (started_)
        baseOffset_ = offset_ + stepAfterLast();
    started_ = false;
    day_ = 0;
    anchor_.reset();
    lastMsOfDay_.reset();
    lastAbsolute_.reset();
    epochMsOfDay_.reset();
    offset_ = baseOffset_;
}

} // namespace korvane::nmea
