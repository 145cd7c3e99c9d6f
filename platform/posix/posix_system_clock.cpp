#include "platform/posix/posix_system_clock.h"

#include <ctime>

namespace korvane::platform {

ClockReading SystemClock::now()
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm utc {};
    ::gmtime_r(&ts.tv_sec, &utc);
    return { utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec };
}

} // namespace korvane::platform
