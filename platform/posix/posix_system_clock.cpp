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

double SystemClock::monotonicSeconds()
{
    // CLOCK_BOOTTIME rather than CLOCK_MONOTONIC: a laptop that slept for an
    // hour has travelled for an hour.
    timespec ts {};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace korvane::platform
