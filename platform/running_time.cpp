/*
 * Accumulates running time from looks at the clock, capping each forward gap at longestGap and
 * ignoring readings that do not advance.
 */
#include "platform/running_time.h"

#include <algorithm>

namespace korvane::platform {

RunningTime::Duration RunningTime::observe(Clock::time_point now)
{
    if (last_ && now > *last_)
        elapsed_ += std::min<Duration>(now - *last_, longestGap_);
    if (!last_ || now > *last_)
        last_ = now;
    return elapsed_;
}

} // namespace korvane::platform
