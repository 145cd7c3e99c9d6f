#include "platform/running_time.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;
using Clock = RunningTime::Clock;

// Looks at a clock at the given moments (in virtual time, milliseconds
// since an arbitrary start) and compares the running time after each.
TEST(RunningTimeTest, CountsTheTimeBetweenLooksButNoGapBeyondItsBound)
{
    struct Case {
        const char* what;
        std::vector<long> looksMs;
        std::vector<long> runningMs;
    };
    const Case cases[] = {
        { "looks within the bound count in full", { 0, 200, 400, 1000, 2000 }, { 0, 200, 400, 1000, 2000 } },
        { "the first look starts at zero", { 5000, 5300 }, { 0, 300 } },
        // Stopped for 6 s between two looks: only the bound counts.
        { "a stop counts as the bound alone", { 0, 200, 6200, 6400 }, { 0, 200, 1200, 1400 } },
        { "a gap of exactly the bound counts whole", { 0, 1000, 2001 }, { 0, 1000, 2000 } },
        { "looking twice at one moment adds nothing", { 0, 300, 300 }, { 0, 300, 300 } },
        { "a clock that goes back counts nothing until it passes the last look", { 0, 500, 400, 700 },
            { 0, 500, 500, 700 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningTime running(1000ms);
        std::vector<long> got;
        for (long ms : c.looksMs) {
            const auto result = running.observe(Clock::time_point {} + std::chrono::milliseconds(ms));
            EXPECT_EQ(result, running.elapsed());
            got.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(result).count()));
        }
        EXPECT_EQ(got, c.runningMs);
    }
}

} // namespace
} // namespace korvane::platform
