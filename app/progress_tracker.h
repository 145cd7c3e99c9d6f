#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/clock.h"
#include "platform/message_sink.h"
#include "platform/text_files.h"
#include "platform/timer.h"
#include "state/window_state.h"

namespace korvane::app {

// Follows a playback for the person watching it. Every line the line takes
// is counted, and the newest recorded UTC time among them kept; a few times
// a second (never for each line) the position is raised as onPosition, and
// with the status line on (headless, standard error a terminal) the sink's
// status line is rewritten: lines sent of the file's lines, recorded time,
// percent and the time left at the rate of the last few seconds. The file's
// lines are counted by reading it a part at each refresh through the same
// line rules as the playback, so a long file never holds up the loop; only a
// regular file is counted, since a second reader of a FIFO, pipe or device
// would take lines away from the playback. A simulation is not followed.
//
// A playback begins when Stop appears (Command4Visible) with a file chosen,
// and ends when it goes; the status line is taken away then.
class ProgressTracker {
public:
    static constexpr int kRefreshMs = 250;
    static constexpr double kRateSeconds = 5.0;
    // A part small enough that the line's pacing never notices it.
    static constexpr long kCountedPerRefresh = 5000;

    struct Parts {
        WindowState& state;
        platform::LineStreams& files;
        Clock& clock;
        platform::MessageSink& sink;
        std::unique_ptr<platform::Timer> refresh;
    };

    ProgressTracker(Parts parts, bool statusLine);
    ~ProgressTracker();
    ProgressTracker(const ProgressTracker&) = delete;
    ProgressTracker& operator=(const ProgressTracker&) = delete;

    // Lines beyond this many are not sent (--count): the total is at most it.
    void setCountLimit(std::optional<long> count) { countLimit_ = count; }

    // Every line the transmission's line took, without CR LF.
    void sent(const std::string& line);

    // The line number (1 for the first line sent; 0 when a playback begins)
    // and the newest recorded time ("" for none yet).
    std::function<void(long line, const std::string& recorded)> onPosition;

private:
    void phaseChanged();
    void begin();
    void finish();
    void refresh();
    void countSome();
    std::optional<double> secondsLeft(double now);

    Parts parts_;
    const bool statusLine_;
    int subscription_ = 0;
    std::optional<long> countLimit_;
    bool following_ = false;
    long sent_ = 0;
    std::string recorded_;
    long shownSent_ = -1;
    std::unique_ptr<platform::LineStream> counting_;
    long counted_ = 0;
    std::optional<long> total_;
    std::deque<std::pair<double, long>> samples_; // (monotonic seconds, lines sent)
};

} // namespace korvane::app
