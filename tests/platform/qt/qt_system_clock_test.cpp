#include "platform/posix/posix_system_clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace korvane::platform {
namespace {

// Sets the process's time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(SystemClockTest, ReadsTheWallClockInUtcWhateverTheLocalZone)
{
    // Fourteen hours ahead of UTC: local time differs in hour and mostly in date.
    TimeZone zone("KVN-14");
    using namespace std::chrono;
    SystemClock clock;

    const auto before = floor<seconds>(system_clock::now());
    const ClockReading r = clock.now();
    const auto after = floor<seconds>(system_clock::now());

    const year_month_day date { year { r.year }, month { static_cast<unsigned>(r.month) },
        day { static_cast<unsigned>(r.day) } };
    ASSERT_TRUE(date.ok()) << r.year << "-" << r.month << "-" << r.day;
    ASSERT_TRUE(r.hour >= 0 && r.hour < 24 && r.minute >= 0 && r.minute < 60 && r.second >= 0 && r.second < 60);
    const sys_seconds read = sys_days(date) + hours(r.hour) + minutes(r.minute) + seconds(r.second);
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
}

} // namespace
} // namespace korvane::platform
