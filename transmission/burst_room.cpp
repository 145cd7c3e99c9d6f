#include "transmission/burst_room.h"

#include <algorithm>

#include "transmission/line_guard.h"

namespace korvane {

namespace {

// The line's speed is taken over at least this long, so that a look right
// after the last says nothing of it.
constexpr double measureSeconds = 0.002;
// A fast line may hold what it carries in this long.
constexpr double holdSeconds = 0.010;

} // namespace

std::size_t BurstRoom::room(std::size_t pendingBytes, double nowSeconds)
{
    if (since_ < 0) {
        since_ = nowSeconds;
        pendingThen_ = pendingBytes;
        handed_ = 0;
    } else if (nowSeconds - since_ >= measureSeconds) {
        const double drained = static_cast<double>(pendingThen_ + handed_) - static_cast<double>(pendingBytes);
        bytesPerSecond_ = std::max(0.0, drained) / (nowSeconds - since_);
        since_ = nowSeconds;
        pendingThen_ = pendingBytes;
        handed_ = 0;
    }
    const auto carried = static_cast<std::size_t>(std::min(bytesPerSecond_ * holdSeconds, double(maxBacklog)));
    const std::size_t allowed = std::max(lineBacklogLimit, carried);
    // As lineCanTakeSentence: a line may begin while no more than allowed is pending.
    return pendingBytes <= allowed ? std::min(allowed - pendingBytes + 1, maxTurn) : 0;
}

} // namespace korvane
