/*
 * Models a serial line draining at a fixed byte rate: sent() folds what has drained into a new
 * backlog dated `now`, and backlog() rounds that model up to whole bytes.
 */
#include "platform/line_rate.h"

#include <algorithm>
#include <cmath>

namespace korvane::platform {

std::string lineSpeedsText()
{
    std::string text;
    for (std::size_t i = 0; i < kLineSpeeds.size(); ++i) {
        if (i > 0)
            text += i + 1 == kLineSpeeds.size() ? " or " : ", ";
        text += std::to_string(kLineSpeeds[i]);
    }
    return text;
}

double LineRate::at(Clock::time_point now) const
{
    if (backlog_ <= 0.0 || now <= since_)
        return std::max(backlog_, 0.0);
    const double seconds = std::chrono::duration<double>(now - since_).count();
    // For example, 100 bytes at 480 bytes a second, 0.1 s later: 100 − 48 = 52.
    return std::max(0.0, backlog_ - seconds * bytesPerSecond_);
}

void LineRate::sent(std::size_t n, Clock::time_point now)
{
    backlog_ = at(now) + static_cast<double>(n);
    // The max keeps `since_` from moving back when a time earlier than it is given.
    since_ = std::max(since_, now);
}

std::size_t LineRate::backlog(Clock::time_point now) const
{
    return static_cast<std::size_t>(std::ceil(at(now)));
}

} // namespace korvane::platform
