#pragma once

#include <optional>
#include <string_view>

#include "nmea/sentence_time.h"

namespace korvane::nmea {

// Where one line of a recording falls on the recording's own timeline.
struct LineEpoch {
    // The line begins an epoch: its time differs from the epoch before.
    bool startsEpoch = false;
    // The line carries a time of its own (sentenceTime() reads one).
    bool timed = false;
    // The epoch's place on the timeline, in ms from the first epoch. It only
    // grows: a new time base and a new pass continue where the last ended.
    long long offsetMs = 0;
    // The epoch began a new time base: the recording's time went back, or
    // jumped ahead by more than an hour.
    bool newTimeBase = false;
    // The epoch's recorded time of day; nothing before the first time.
    std::optional<long long> msOfDay;
};

// Reads a recording as epochs: the lines from one change of UTC time to the
// next. A line without a time of its own (GSV, GSA, text, AIS, a maker's
// sentence, a comment, a timed sentence with a wrong checksum) belongs to the
// epoch it follows; lines before the first time belong to the first epoch.
//
// The time passes midnight (235959 -> 000000) without a new time base, and a
// date (RMC, ZDA) is followed when one is given. Time going back, or ahead
// by more than an hour, starts a new time base: its first epoch comes one
// epoch step (the last step between two epochs, 1 s before any) after the
// epoch before.
class EpochSplitter {
public:
    LineEpoch next(std::string_view line);

    // The recording starts again (a loop): its first epoch follows the last
    // one by one epoch step, as after a new time base.
    void startPass();

    // Whether any line so far carried a time.
    bool anyTime() const { return everTimed_; }

private:
    long long stepAfterLast() const { return lastStep_; }

    bool everTimed_ = false;
    bool started_ = false; // a line has been read in this pass
    // On the recording's own clock: days counted from the first time seen,
    // plus the date's anchor once a date has been seen.
    long long day_ = 0;
    std::optional<long long> anchor_; // a date's day number minus day_
    std::optional<long long> lastMsOfDay_;
    std::optional<long long> lastAbsolute_;
    // The timeline: offset = baseOffset_ + (absolute - baseAbsolute_).
    long long baseOffset_ = 0;
    long long baseAbsolute_ = 0;
    long long offset_ = 0; // the current epoch's
    long long lastStep_ = 1000;
    std::optional<long long> epochMsOfDay_;
};

} // namespace korvane::nmea
