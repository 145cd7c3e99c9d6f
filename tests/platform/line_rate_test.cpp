/*
 * Checks LineRate, which estimates how many sent bytes are still waiting on a line that drains 480
 * bytes a second. sent() adds bytes at a given time, backlog() reports what is left at a later
 * time without changing state, and reset() forgets everything.
 */
#include "platform/line_rate.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane::platform {
namespace {

using std::chrono::milliseconds;

struct Send {
    int atMs;
    std::size_t bytes;
};

// Sends are replayed in order, then the backlog is asked at askAtMs. In the 500 ms cycle of 280
// bytes, 240 bytes leave between sends, so 40 and then 80 are left before the next send, giving
// 360.
struct Case {
    const char* name;
    std::vector<Send> sends;
    int askAtMs;
    std::size_t backlog;
};

// 480 bytes a second: 48 bytes leave every 100 ms.
const Case cases[] = {
    { "nothing sent", {}, 1000, 0 },
    { "just sent", { { 0, 100 } }, 0, 100 },
    { "part has left", { { 0, 100 } }, 100, 52 },
    { "all has left", { { 0, 100 } }, 300, 0 },
    { "never below nothing", { { 0, 10 } }, 5000, 0 },
    { "sends add up", { { 0, 100 }, { 0, 50 } }, 0, 150 },
    { "a send after the line emptied starts afresh", { { 0, 48 }, { 1000, 96 } }, 1100, 48 },
    { "a send onto a backlog adds to what is left", { { 0, 480 }, { 500, 100 } }, 500, 340 },
    { "a cycle every 500 ms faster than the line piles up", { { 0, 280 }, { 500, 280 }, { 1000, 280 } }, 1000, 360 },
    { "a cycle every 500 ms within the line's rate does not", { { 0, 200 }, { 500, 200 }, { 1000, 200 } }, 1000, 200 },
};

TEST(LineRateTest, BytesLeaveAt480BytesASecond)
{
    const auto start = LineRate::Clock::time_point() + std::chrono::hours(1);
    for (const Case& c : cases) {
        LineRate line;
        for (const Send& s : c.sends)
            line.sent(s.bytes, start + milliseconds(s.atMs));
        EXPECT_EQ(line.backlog(start + milliseconds(c.askAtMs)), c.backlog) << c.name;
    }
}

TEST(LineRateTest, ResetForgetsTheBacklogAndAskingChangesNothing)
{
    const auto start = LineRate::Clock::time_point() + std::chrono::hours(1);
    LineRate line;
    line.sent(1000, start);
    EXPECT_EQ(line.backlog(start + milliseconds(1000)), 520u);
    EXPECT_EQ(line.backlog(start + milliseconds(1000)), 520u);
    // Asking again at the send's own time still gives the full 1000, so the earlier asks did not
    // use up the backlog.
    EXPECT_EQ(line.backlog(start), 1000u);
    line.reset();
    EXPECT_EQ(line.backlog(start + milliseconds(1000)), 0u);
}

} // namespace
} // namespace korvane::platform
