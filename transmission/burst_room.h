#pragma once

#include <cstddef>

namespace korvane {

// How much of a recording sent as fast as the line takes it may be handed to
// the line at once. A line that carries bytes fast (a pseudo-terminal with a
// quick reader) may hold what it carries in 10 ms; a slow one (a serial line
// at 4800 baud, a reader that stalls) no more than the usual backlog
// (line_guard.h), so Stop and Quit never wait for seconds of line time. How
// fast the line carries is measured from how its pending bytes fall.
class BurstRoom {
public:
    // The most a fast line may hold, and the most one turn of the loop hands
    // it: the further outputs get each turn's lines at once and must not
    // fall behind by it (a TCP client is dropped 64 KiB behind).
    static constexpr std::size_t maxBacklog = 64 * 1024;
    static constexpr std::size_t maxTurn = 16 * 1024;
    // A burst begins only while no further output holds more than this for
    // a consumer: as fast as the outputs take it, so that with a turn's
    // burst on top a consumer that keeps reading is never left 64 KiB
    // behind and dropped for it. One that stalls is dropped after its 5 s
    // and no longer counts.
    static constexpr std::size_t maxOutputBacklog = 32 * 1024;

    // The line holds `pendingBytes` at `nowSeconds` (monotonic): the bytes
    // that may be handed to it now, 0 for none.
    std::size_t room(std::size_t pendingBytes, double nowSeconds);
    // `bytes` were handed to the line.
    void handed(std::size_t bytes) { handed_ += bytes; }
    // A new transmission: nothing is known about the line.
    void reset() { *this = BurstRoom(); }

    double bytesPerSecond() const { return bytesPerSecond_; }

private:
    double since_ = -1;
    std::size_t pendingThen_ = 0;
    std::size_t handed_ = 0;
    double bytesPerSecond_ = 0;
};

} // namespace korvane
