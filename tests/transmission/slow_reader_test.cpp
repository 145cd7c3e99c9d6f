// Two minutes of simulated cycles at the default interval to a consumer that
// reads a 4800-baud line (480 bytes a second), in virtual time: the backlog
// does not grow, the newest position the consumer has stays fresh, every
// sentence arrives whole, and cycles are held back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "platform/line_rate.h"
#include "platform/posted_calls.h"
#include "platform/write_queue.h"
#include "tests/support/lines.h"
#include "tests/transmission/line_read_at_480.h"
#include "tests/transmission/transmission_rig.h"
#include "transmission/line_guard.h"

namespace korvane::testing {
namespace {

using Clock = platform::LineRate::Clock;
using Seconds = std::chrono::duration<double>;

struct SlowReaderRig : TransmissionRig {
    Clock::time_point now {};
    LineReadAt480 line { loop, now };
    Transmission slowTx { state,
        { line, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/ttyS0"); } } };
    int cycleTicks = 0;
    std::vector<double> freshnessAtTicks; // seconds since the newest GGA read was written

    SlowReaderRig()
    {
        slowTx.onFinished = [this] { ++finished; }; // the rig's own tx is not used here
    }

    // Lets `ms` of virtual time pass, then the timer ticks.
    void pass(int ms)
    {
        now += std::chrono::milliseconds(ms);
        clock.advanceSeconds(0);
        ASSERT_TRUE(timer.fire());
    }

    double newestGgaAge() const
    {
        for (auto it = line.arrivals.rbegin(); it != line.arrivals.rend(); ++it)
            if (it->read <= now && it->sentence.rfind("$GPGGA", 0) == 0)
                return Seconds(now - it->written).count();
        return 1e9;
    }
};

// The talker and type of each line: "$GPGSV,3,2,..." -> "$GPGSV".
std::string typeOfLine(const std::string& line)
{
    return line.substr(0, line.find(','));
}

TEST(SlowReader, TwoMinutesAt480BytesASecondStayFreshWholeAndBounded)
{
    SlowReaderRig rig;
    rig.slowTx.send();
    ASSERT_TRUE(rig.timer.isActive());
    const int interval = rig.timer.lastInterval;
    ASSERT_EQ(interval, 500) << "the default interval";

    std::size_t mostPending = 0;
    double worstFreshness = 0;
    while (rig.now < Clock::time_point {} + std::chrono::minutes(2)) {
        rig.pass(rig.timer.lastInterval);
        mostPending = std::max(mostPending, rig.line.pendingBytes());
        // What the last cycle put on the line is read within the close
        // deadline, so a Stop or Quit now would cut no sentence.
        EXPECT_LE(rig.line.allReadAt() - rig.now, platform::closeDeadline)
            << Seconds(rig.now.time_since_epoch()).count();
        if (rig.now >= Clock::time_point {} + std::chrono::seconds(5))
            worstFreshness = std::max(worstFreshness, rig.newestGgaAge());
    }
    // A slow reader never ends the transmission.
    ASSERT_EQ(rig.finished, 0);
    ASSERT_TRUE(rig.line.isOpen());
    ASSERT_TRUE(rig.timer.isActive());
    ASSERT_TRUE(rig.state.command4Visible.get());

    // Every GGA reached the consumer within a second of being written, and
    // the newest one it had was never much older than that and a cycle.
    double worstLatency = 0;
    int ggas = 0;
    for (const auto& a : rig.line.arrivals) {
        if (typeOfLine(a.sentence) != "$GPGGA")
            continue;
        ++ggas;
        worstLatency = std::max(worstLatency, Seconds(a.read - a.written).count());
    }
    EXPECT_LT(worstLatency, 1.0);
    EXPECT_LT(worstFreshness, 2.0);
    EXPECT_LE(mostPending, cycleBacklogLimit + 460u) << "the backlog never grows past one cycle over the limit";

    // Whole sentences only, each with a valid checksum, in whole cycles.
    const auto lines = splitLines(rig.line.written, LineEnds::CrLf);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> types;
    for (const auto& l : lines) {
        const auto star = l.rfind('*');
        ASSERT_NE(star, std::string::npos) << l;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", text::checksum(l.substr(0, star)));
        EXPECT_EQ(l.substr(star + 1), hex) << l;
        types.push_back(typeOfLine(l));
    }
    int cycles = 0;
    for (std::size_t i = 0; i < types.size();) {
        ASSERT_EQ(std::vector<std::string>(types.begin() + i, types.begin() + std::min(i + 3, types.size())),
            (std::vector<std::string> { "$GPVTG", "$GPGGA", "$GPRMC" }))
            << "a cycle begins at line " << i;
        i += 3;
        int gsv = 0;
        while (i < types.size() && types[i] == "$GPGSV")
            ++i, ++gsv;
        ASSERT_GE(gsv, 1);
        ASSERT_LE(gsv, 3);
        ASSERT_LT(i, types.size()) << "the last cycle ends with its GSA";
        ASSERT_EQ(types[i], "$GPGSA");
        ++i;
        ++cycles;
    }
    EXPECT_EQ(ggas, cycles);
    // The bound was at work: some cycles went, some were held back whole.
    const int ticks = 2 * 60 * 1000 / interval;
    EXPECT_GT(cycles, ticks / 4) << "the consumer got a steady stream";
    EXPECT_LT(cycles, ticks) << "a 480-byte-a-second line cannot take every cycle at 500 ms";

    // Stop: the last cycle is read whole before the close deadline.
    rig.slowTx.stop();
    rig.pass(rig.timer.lastInterval);
    rig.settle();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_FALSE(rig.line.isOpen());
    EXPECT_LE(rig.line.allReadAt() - rig.line.closedAt, platform::closeDeadline);
}

} // namespace
} // namespace korvane::testing
