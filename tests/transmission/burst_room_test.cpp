#include <gtest/gtest.h>

#include <cstddef>

#include "transmission/burst_room.h"

namespace korvane::testing {
namespace {

// A line that carries `bytesPerSecond`, looked at every `stepMs` for a
// second, each time handed all the room it offers: the most it ever held.
std::size_t mostHeld(double bytesPerSecond, double stepMs)
{
    BurstRoom burst;
    double pending = 0;
    std::size_t most = 0;
    for (double t = 0; t < 1.0; t += stepMs / 1000.0) {
        pending = std::max(0.0, pending - bytesPerSecond * stepMs / 1000.0);
        const std::size_t room = burst.room(static_cast<std::size_t>(pending), t);
        // Whole lines of 67 bytes while room is left, as the source hands them.
        for (long credit = static_cast<long>(room); credit > 0; credit -= 67) {
            pending += 67;
            burst.handed(67);
        }
        most = std::max(most, static_cast<std::size_t>(pending));
    }
    return most;
}

TEST(BurstRoom, AFastLineHoldsWhatItCarriesInTenMillisecondsASlowOneTheUsualBacklog)
{
    struct Case {
        const char* line;
        double bytesPerSecond;
        std::size_t atLeast, atMost;
    };
    const Case cases[] = {
        { "4800 baud", 480, 0, 300 + 67 },
        { "115200 baud", 11520, 0, 300 + 67 },
        { "stalled", 0, 300, 300 + 67 },
        { "a quick reader, 2 MB/s", 2e6, 15'000, 20'000 + 67 },
        // It takes more than a turn's share between two looks: a turn's share.
        { "a very quick reader, 50 MB/s", 50e6, BurstRoom::maxTurn - 67, BurstRoom::maxTurn + 67 },
    };
    for (const auto& c : cases)
        for (double stepMs : { 1.0, 5.0 }) {
            const std::size_t most = mostHeld(c.bytesPerSecond, stepMs);
            EXPECT_GE(most, c.atLeast) << c.line << " every " << stepMs << " ms";
            EXPECT_LE(most, c.atMost) << c.line << " every " << stepMs << " ms";
        }
}

TEST(BurstRoom, OneTurnNeverHandsMoreThanItsShare)
{
    BurstRoom burst;
    EXPECT_EQ(burst.room(0, 0.0), 301u) << "nothing known yet: the usual backlog";
    burst.handed(100'000);
    EXPECT_EQ(burst.room(0, 0.001), 301u) << "a millisecond is too short to tell";
    EXPECT_EQ(burst.room(0, 0.002), BurstRoom::maxTurn) << "it carried 100 kB in two milliseconds";
    EXPECT_EQ(burst.room(BurstRoom::maxBacklog - 100, 0.0021), 101u) << "it may hold what it carries in 10 ms";
    EXPECT_EQ(burst.room(BurstRoom::maxBacklog + 1, 0.0022), 0u);
}

} // namespace
} // namespace korvane::testing
