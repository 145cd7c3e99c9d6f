#pragma once

#include <cstddef>

namespace korvane {

// How far the line may fall behind before whole sentences are held back.
//
// A simulated cycle is about 280 bytes with its line ends, a little more than
// half a second of line time at 4800 baud. When more than that still waits in
// the port, what would be queued now reaches the consumer over a cycle late,
// and at the default 500 ms the backlog would grow for ever. So a sentence
// (or file line) is written only while at most this many bytes are pending;
// the port then never holds more than this plus one sentence.
inline constexpr std::size_t lineBacklogLimit = 300;

// Whether a whole sentence may go to a port that still holds `pendingBytes`.
constexpr bool lineCanTakeSentence(std::size_t pendingBytes)
{
    return pendingBytes <= lineBacklogLimit;
}

// A simulated cycle goes out whole or not at all: a consumer gets every
// sentence of the cycles it gets, not cycles without their last sentences.
// It starts only while the port holds at most this many bytes, so that its
// last sentence, 280 to 460 bytes later (the GSV takes one to three
// messages), still reaches a consumer at 4800 baud (480 bytes a second)
// within the ports' close deadline: a Stop or Quit right after a cycle then
// never cuts its last sentence.
inline constexpr std::size_t cycleBacklogLimit = 100;

constexpr bool lineCanTakeCycle(std::size_t pendingBytes)
{
    return pendingBytes <= cycleBacklogLimit;
}

} // namespace korvane

namespace korvane {

// When the line is said to be overloaded ("Leitung überlastet" in the
// window, a notice headless). Holding back happens sentence by sentence, but
// saying so must not: a 272-byte cycle every 500 ms needs 0.57 s of a
// 4800-baud line, so every few cycles one is held back, and a label that
// followed each write would flash on and off twice a second. So:
//  - it is shown at once when a simulated cycle (or the rest of one) could
//    not go, since a consumer then misses a whole fix; and when the line
//    has been behind for kShowAfter since a backlog began (a played file's
//    pacing slips by that much), however many lines it took meanwhile;
//  - it is cleared, and a backlog forgotten, only once the line has taken
//    every sentence due for kClearAfter without holding one back.
// Time is seconds on a monotonic clock, from the caller.
class OverloadRule {
public:
    static constexpr double kShowAfter = 1.0;
    static constexpr double kClearAfter = 3.0;

    // The line could not take what was due at `now`; `wholeCycle`: a
    // simulated cycle, or the rest of one, was held back.
    void behind(double now, bool wholeCycle)
    {
        keptUpSince_ = -1;
        if (backlogSince_ < 0)
            backlogSince_ = now;
        if (wholeCycle || now - backlogSince_ >= kShowAfter)
            shown_ = true;
    }
    // The line took a sentence at `now`.
    void took(double now)
    {
        if (backlogSince_ >= 0 && keptUpSince_ < 0)
            keptUpSince_ = now;
        look(now);
    }
    // Time has passed to `now` with nothing held back since.
    void look(double now)
    {
        if (keptUpSince_ >= 0 && now - keptUpSince_ >= kClearAfter)
            reset();
    }
    // A new transmission starts with a line that has kept up.
    void reset()
    {
        shown_ = false;
        backlogSince_ = -1;
        keptUpSince_ = -1;
    }
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
    double backlogSince_ = -1; // when the backlog began; -1: none
    double keptUpSince_ = -1; // the first sentence taken since the last one held back; -1: none
};

} // namespace korvane
