#pragma once

#include <optional>

namespace korvane {

// How a recording is played, beside the default of one line per pacing
// interval from the first line to the last.
struct PlaybackPlan {
    // Epochs at the recording's own pace instead of one line per interval.
    bool recordedPace = false;
    // At the recorded pace: how many times faster than recorded (0.1-1000).
    double rate = 1.0;
    // At the recorded pace: as fast as the line takes it, with no wait.
    bool asFastAsTaken = false;
    // Starts again after the last line (or after `toMsOfDay`), for ever.
    bool loop = false;
    // Recorded UTC times of day in ms: the first epoch at or after `from` is
    // the first sent; epochs after `to` are not sent.
    std::optional<long long> fromMsOfDay;
    std::optional<long long> toMsOfDay;
    // Time and date fields carry the current UTC time, offset as recorded.
    bool retime = false;

    // Whether anything differs from the default playback.
    bool changesPlayback() const { return recordedPace || loop || fromMsOfDay || toMsOfDay || retime; }
};

} // namespace korvane
