// The progress of a playback, in virtual time: lines counted as the line
// takes them, the newest recorded time, the file's lines counted a part at a
// time, and the time left at the rate of the last seconds.
#include "app/progress_tracker.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_message_sink.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"

namespace korvane::app {
namespace {

std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A GGA recorded `second` seconds after midnight.
std::string gga(int second)
{
    const std::string time = twoDigits(second / 3600 % 24) + twoDigits(second / 60 % 60) + twoDigits(second % 60);
    return "$GPGGA," + time + ",5352.082,N,01043.120,E,1,08,1.0,10,M,44.0,M,,*00";
}

std::string logOf(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += (i % 2 == 0 ? gga(43200 + i / 2) : std::string("$GPGSV,1,1,01,03,03,111,00*74")) + "\r\n";
    return text;
}

struct TrackerRig {
    WindowState state;
    platform::FakeTextFiles files;
    platform::FakeClock clock;
    platform::FakeMessageSink sink;
    platform::FakeTimer* timer = nullptr;
    std::unique_ptr<ProgressTracker> tracker;
    std::vector<std::pair<long, std::string>> positions;

    explicit TrackerRig(bool statusLine)
    {
        auto owned = std::make_unique<platform::FakeTimer>();
        timer = owned.get();
        tracker = std::make_unique<ProgressTracker>(
            ProgressTracker::Parts { state, files, clock, sink, std::move(owned) }, statusLine);
        tracker->onPosition
            = [this](long line, const std::string& recorded) { positions.emplace_back(line, recorded); };
    }

    void play(const std::string& path) { state.nmeaFilePath = path, state.command4Visible.set(true); }
    void stop() { state.command4Visible.set(false); }
    // A second passes: `count` lines of the log are sent, then the refresh
    // comes round the four times a second it does.
    void second(const std::vector<std::string>& lines, std::size_t& next, int count)
    {
        for (int i = 0; i < count && next < lines.size(); ++i)
            tracker->sent(lines[next++]);
        clock.advanceSeconds(1);
        for (int tick = 0; tick < 4; ++tick)
            ASSERT_TRUE(timer->fire()) << "refreshed while the playback runs";
    }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; at = end + 2, end = text.find("\r\n", at))
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(ProgressTracker, TheStatusLineFollowsAPlaybackAndGoesWithIt)
{
    TrackerRig rig(true);
    rig.files.contents["/logs/day.nmea"] = logOf(1000);
    const auto lines = linesOf(logOf(1000));
    rig.play("/logs/day.nmea");
    EXPECT_EQ(rig.timer->lastInterval, ProgressTracker::kRefreshMs);
    std::size_t next = 0;
    rig.second(lines, next, 100);
    // 100 lines in the first second: 900 left at 100 a second.
    EXPECT_EQ(rig.sink.statuses.back(), "line 100 of 1000 (10%), recorded 12:00:49, 9 s left");
    for (int s = 0; s < 4; ++s)
        rig.second(lines, next, 100);
    EXPECT_EQ(rig.sink.statuses.back(), "line 500 of 1000 (50%), recorded 12:04:09, 5 s left");
    // Slower now: the rate of the last seconds counts, not the average.
    for (int s = 0; s < 5; ++s)
        rig.second(lines, next, 20);
    EXPECT_EQ(rig.sink.statuses.back(), "line 600 of 1000 (60%), recorded 12:04:59, 20 s left");
    rig.stop();
    EXPECT_EQ(rig.sink.statuses.back(), "") << "taken away at the end";
    EXPECT_FALSE(rig.timer->isActive());
    EXPECT_TRUE(rig.sink.lines.empty()) << "the progress is no message";
    // At most one status a refresh, never one a line.
    EXPECT_LE(rig.sink.statuses.size(), 4u * 10 + 1);
}

TEST(ProgressTracker, WhatCannotBeKnownIsLeftOut)
{
    struct Case {
        const char* name;
        std::function<void(TrackerRig&)> setUp;
        std::optional<long> count;
        const char* status; // after 2 lines of the log and a second
    };
    const std::vector<Case> cases {
        { "a FIFO has no count",
            [](TrackerRig& r) { r.files.feeds["/logs/day.nmea"] = std::make_shared<platform::FakeFeed>(); },
            std::nullopt, "line 4, recorded 12:00:01" },
        { "a whole file", [](TrackerRig& r) { r.files.contents["/logs/day.nmea"] = logOf(10); }, std::nullopt,
            "line 4 of 10 (40%), recorded 12:00:01, 2 s left" },
        { "--count bounds the total", [](TrackerRig& r) { r.files.contents["/logs/day.nmea"] = logOf(10); }, 6,
            "line 4 of 6 (66%), recorded 12:00:01, 1 s left" },
        { "a file that cannot be opened", [](TrackerRig&) {}, std::nullopt, "line 4, recorded 12:00:01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig rig(true);
        c.setUp(rig);
        rig.tracker->setCountLimit(c.count);
        rig.play("/logs/day.nmea");
        std::size_t next = 0;
        rig.second(linesOf(logOf(10)), next, 4);
        EXPECT_EQ(next, 4u);
        EXPECT_EQ(rig.sink.statuses.back(), c.status);
    }
}

// Counting a long file never holds up the loop: a part at each refresh, the
// total shown once the whole has been read.
TEST(ProgressTracker, ALongFileIsCountedAPartAtEachRefresh)
{
    TrackerRig rig(true);
    const long lines = ProgressTracker::kCountedPerRefresh * 2 + 10;
    std::string text;
    for (long i = 0; i < lines; ++i)
        text += "$GPTXT,1\n";
    rig.files.contents["/logs/long.nmea"] = text;
    rig.play("/logs/long.nmea");
    ASSERT_TRUE(rig.timer->fire());
    EXPECT_EQ(rig.sink.statuses.back(), "line 0");
    ASSERT_TRUE(rig.timer->fire());
    EXPECT_EQ(rig.sink.statuses.back(), "line 0");
    rig.tracker->sent("$GPTXT,1");
    ASSERT_TRUE(rig.timer->fire());
    EXPECT_EQ(rig.sink.statuses.back(), "line 1 of " + std::to_string(lines) + " (0%)");
}

// Without a terminal only the position is raised, at most once a refresh and
// only when it moved; a simulation (no file) is not followed at all.
TEST(ProgressTracker, WithoutAStatusLineThePositionIsRaisedAtEachRefresh)
{
    TrackerRig rig(false);
    rig.files.contents["/logs/day.nmea"] = logOf(10);
    rig.play("/logs/day.nmea");
    const auto lines = linesOf(logOf(10));
    std::size_t next = 0;
    rig.second(lines, next, 3);
    rig.second(lines, next, 0);
    rig.stop();
    EXPECT_FALSE(rig.timer->isActive());
    rig.tracker->sent(lines[next]);
    using Position = std::pair<long, std::string>;
    EXPECT_EQ(rig.positions, (std::vector<Position> { { 0, "" }, { 3, "12:00:01" } }));
    EXPECT_TRUE(rig.sink.statuses.empty());
    EXPECT_TRUE(rig.sink.lines.empty());

    TrackerRig simulation(false);
    simulation.state.command4Visible.set(true);
    EXPECT_FALSE(simulation.timer->isActive());
    simulation.tracker->sent(gga(0));
    simulation.state.command4Visible.set(false);
    EXPECT_TRUE(simulation.positions.empty());
}

} // namespace
} // namespace korvane::app
