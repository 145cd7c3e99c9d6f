#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "nmea/sentence_reading.h"
#include "nmea/sentence_time.h"
#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_output.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "state/window_state.h"
#include "transmission/burst_room.h"
#include "transmission/playback_paced_source.h"
#include "transmission/transmission.h"

namespace korvane::testing {
namespace {

// Virtual time to the millisecond: the monotonic reading moves only when the
// test says so, and the wall clock shows a fixed moment.
class VirtualClock : public Clock {
public:
    ClockReading now() override { return wall; }
    double monotonicSeconds() override { return seconds; }
    double seconds = 1000.0;
    ClockReading wall { 2026, 12, 17, 11, 22, 33 };
};

// One line as it went out, and when (virtual ms since the run began).
struct Sent {
    long long atMs;
    std::string line;
};

// A paced playback over fakes, driven in virtual time: each tick comes
// exactly when the transmission asked for it.
struct PacedRig {
    platform::FakeEventLoop loop;
    WindowState state;
    platform::FakeSerialPort port { loop };
    platform::FakeTimer timer;
    VirtualClock clock;
    platform::ScriptedRandomSource random { { 0.5f } };
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    platform::FakeOutput output { loop }; // a further output, as a TCP server
    PlaybackPlan plan;
    std::vector<std::string> notices;
    std::vector<Sent> sent;
    std::unique_ptr<Transmission> tx;
    double begun = 0;
    int finished = 0;
    int longestWaitMs = 0;
    bool drainLine = true; // the line takes what it holds before each tick

    explicit PacedRig(PlaybackPlan p, const std::string& content, int intervalMs = 500)
        : plan(p)
    {
        const std::string path = "/logs/recording.nmea";
        files.contents[path] = content;
        TransmissionParts parts { port, timer, clock, random, files, messages, dialog,
            [](int) { return std::string("/dev/ttyS0"); }, { &output } };
        parts.makePlaybackSource = [this, path](std::unique_ptr<platform::LineStream> stream, ReadingReport report) {
            return std::make_unique<PlaybackPacedSource>(
                plan, std::move(stream), [this, path] { return files.openLineStream(path); }, clock, std::move(report),
                [this](const std::string& n) { notices.push_back(n); });
        };
        tx = std::make_unique<Transmission>(state, std::move(parts));
        tx->onSent = [this](const std::string& s) {
            sent.push_back({ std::llround((clock.seconds - begun) * 1000.0), s });
        };
        tx->onFinished = [this] { ++finished; };
        state.nmeaFilePath = path;
        state.text5.set(std::to_string(intervalMs));
        begun = clock.seconds;
    }

    // Runs until the end or `limitMs` of virtual time: the line takes what
    // it holds, time passes to the next tick, the tick comes.
    void run(long long limitMs = 600'000, const std::function<void(PacedRig&)>& beforeTick = {})
    {
        tx->send();
        while (timer.isActive() && (clock.seconds - begun) * 1000.0 < limitMs) {
            clock.seconds += timer.lastInterval / 1000.0;
            longestWaitMs = std::max(longestWaitMs, timer.lastInterval);
            if (drainLine)
                port.drain();
            if (beforeTick)
                beforeTick(*this);
            timer.fire();
            loop.runPending();
        }
        loop.runPending();
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& s : sent)
            out.push_back(s.line);
        return out;
    }
    // "at:first-word" for each line, e.g. "1000:$GPGGA".
    std::string timeline() const
    {
        std::string out;
        for (const auto& s : sent)
            out += (out.empty() ? "" : " ") + std::to_string(s.atMs) + ":" + s.line.substr(0, s.line.find(','));
        return out;
    }
};

std::string gga(const std::string& time)
{
    return "$GPGGA," + time + ",5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,";
}

// Five epochs one second apart, each a GGA and a GSV.
std::string fiveEpochs()
{
    std::string log;
    for (int s = 0; s < 5; ++s)
        log += gga("12000" + std::to_string(s)) + "\r\n$GPGSV,1,1,00\r\n";
    return log;
}

PlaybackPlan recorded(double rate = 1.0)
{
    PlaybackPlan p;
    p.recordedPace = true;
    p.rate = rate;
    return p;
}

TEST(PlaybackPaced, EachEpochGoesOutWhenItsRecordedOffsetOverTheRateIsDue)
{
    struct Case {
        double rate;
        const char* timeline;
    };
    const Case cases[] = {
        { 1,
            "0:$GPGGA 0:$GPGSV 1000:$GPGGA 1000:$GPGSV 2000:$GPGGA 2000:$GPGSV 3000:$GPGGA 3000:$GPGSV 4000:$GPGGA "
            "4000:$GPGSV" },
        { 10,
            "0:$GPGGA 0:$GPGSV 100:$GPGGA 100:$GPGSV 200:$GPGGA 200:$GPGSV 300:$GPGGA 300:$GPGSV 400:$GPGGA "
            "400:$GPGSV" },
        { 0.5,
            "0:$GPGGA 0:$GPGSV 2000:$GPGGA 2000:$GPGSV 4000:$GPGGA 4000:$GPGSV 6000:$GPGGA 6000:$GPGSV 8000:$GPGGA "
            "8000:$GPGSV" },
    };
    for (const auto& c : cases) {
        PacedRig rig(recorded(c.rate), fiveEpochs());
        rig.run();
        EXPECT_EQ(rig.timeline(), c.timeline) << "rate " << c.rate;
        EXPECT_EQ(rig.finished, 1);
        EXPECT_TRUE(rig.notices.empty());
    }
}

TEST(PlaybackPaced, TheDueTimeIsMeasuredNotAddedUp)
{
    // Every tick comes 30 ms late (a busy loop). The recording's clock starts
    // with the first line; from then on each epoch is due at its own offset,
    // so the lateness does not add up from epoch to epoch.
    PacedRig rig(recorded(), fiveEpochs());
    rig.run(600'000, [](PacedRig& r) { r.clock.seconds += 0.030; });
    EXPECT_EQ(rig.timeline(),
        "30:$GPGGA 30:$GPGSV 1060:$GPGGA 1060:$GPGSV 2060:$GPGGA 2060:$GPGSV 3060:$GPGGA 3060:$GPGSV 4060:$GPGGA "
        "4060:$GPGSV");
}

TEST(PlaybackPaced, TimeBasesMidnightAndARecordingWithoutTimes)
{
    struct Case {
        const char* what;
        std::string log;
        const char* timeline;
        std::size_t notices;
    };
    const Case cases[] = {
        { "midnight", gga("235959") + "\n" + gga("000000") + "\n" + gga("000001") + "\n",
            "0:$GPGGA 1000:$GPGGA 2000:$GPGGA", 0 },
        { "time going back: a new time base one step on, said once",
            gga("120000") + "\n" + gga("120002") + "\n" + gga("110000") + "\n" + gga("110001") + "\n" + gga("100000")
                + "\n",
            "0:$GPGGA 2000:$GPGGA 4000:$GPGGA 5000:$GPGGA 6000:$GPGGA", 1 },
        { "no times: one line per interval, said once", "$GPGSV,1,1,00\n$GPVTG,054.7,T,034.4,M,005.5,N,,K\ntext\n",
            "500:$GPGSV 1000:$GPVTG 1500:text", 1 },
    };
    for (const auto& c : cases) {
        PacedRig rig(recorded(), c.log);
        rig.run();
        EXPECT_EQ(rig.timeline(), c.timeline) << c.what;
        EXPECT_EQ(rig.notices.size(), c.notices) << c.what;
    }
}

TEST(PlaybackPaced, SeekSendsTheEpochsOfTheRangeFromTheFirstAtOrAfterFrom)
{
    const std::string log = "# head\n$GPGSV,1,1,00\n" + gga("120000") + "\n$GPGSV,2\n" + gga("120001") + "\n$GPGSV,3\n"
        + gga("120002") + "\n" + gga("120003") + "\n";
    struct Case {
        std::optional<long long> from, to;
        const char* timeline;
    };
    const long long noon = 12 * 3600 * 1000;
    const Case cases[] = {
        { std::nullopt, std::nullopt,
            "0:# head 0:$GPGSV 0:$GPGGA 0:$GPGSV 1000:$GPGGA 1000:$GPGSV 2000:$GPGGA 3000:$GPGGA" },
        { noon, std::nullopt, "0:# head 0:$GPGSV 0:$GPGGA 0:$GPGSV 1000:$GPGGA 1000:$GPGSV 2000:$GPGGA 3000:$GPGGA" },
        { noon + 1000, std::nullopt, "0:$GPGGA 0:$GPGSV 1000:$GPGGA 2000:$GPGGA" },
        { noon + 500, noon + 2000, "0:$GPGGA 0:$GPGSV 1000:$GPGGA" },
        { std::nullopt, noon, "0:# head 0:$GPGSV 0:$GPGGA 0:$GPGSV" },
        { noon + 5000, std::nullopt, "" },
    };
    for (const auto& c : cases) {
        PlaybackPlan plan = recorded();
        plan.fromMsOfDay = c.from;
        plan.toMsOfDay = c.to;
        PacedRig rig(plan, log);
        rig.run();
        EXPECT_EQ(rig.timeline(), c.timeline) << c.from.value_or(-1) << " to " << c.to.value_or(-1);
        EXPECT_EQ(rig.finished, 1);
    }
}

TEST(PlaybackPaced, ALoopStartsTheTimeBaseAgainAndTheCountEndsIt)
{
    PlaybackPlan plan = recorded();
    plan.loop = true;
    PacedRig rig(plan, gga("120000") + "\n$GPGSV,1,1,00\n" + gga("120001") + "\n");
    rig.tx->setCountLimit(7);
    rig.run();
    EXPECT_EQ(rig.timeline(), "0:$GPGGA 0:$GPGSV 1000:$GPGGA 2000:$GPGGA 2000:$GPGSV 3000:$GPGGA 4000:$GPGGA");
    EXPECT_EQ(rig.finished, 1) << "the count ends a loop";
}

TEST(PlaybackPaced, ALoopOverARangeWithNothingInItEnds)
{
    PlaybackPlan plan = recorded();
    plan.loop = true;
    plan.fromMsOfDay = 13 * 3600 * 1000;
    PacedRig rig(plan, gga("120000") + "\n");
    rig.run();
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.finished, 1);
}

TEST(PlaybackPaced, ReTimingCarriesTheCurrentTimeAndTheRecordedOffsetsAcrossLoops)
{
    PlaybackPlan plan = recorded();
    plan.loop = true;
    plan.retime = true;
    const std::string rmc = "$GPRMC,235959.5,A,5352.082,N,01043.120,E,16,360.0,311224,,";
    PacedRig rig(plan, rmc + "\n$GPGSV,1,1,00*00\n" + gga("000000.5") + "\n");
    rig.tx->setCountLimit(6);
    rig.run();
    const long long start = daysFromCivil(2026, 12, 17) * nmea::msPerDay + (11 * 3600 + 22 * 60 + 33) * 1000LL;
    const std::vector<std::string> expected {
        nmea::retimed(rmc, start),
        "$GPGSV,1,1,00*00",
        nmea::retimed(gga("000000.5"), start + 1000),
        nmea::retimed(rmc, start + 2000),
        "$GPGSV,1,1,00*00",
        nmea::retimed(gga("000000.5"), start + 3000),
    };
    EXPECT_EQ(rig.lines(), expected);
    EXPECT_EQ(rig.lines()[0], "$GPRMC,112233.0,A,5352.082,N,01043.120,E,16,360.0,171226,,");
    EXPECT_EQ(rig.lines()[5].substr(0, 16), "$GPGGA,112236.0,");
}

TEST(PlaybackPaced, APauseMovesTheRecordedClockOnInsteadOfABurst)
{
    std::string log;
    for (int s = 0; s < 6; ++s)
        log += gga("12000" + std::to_string(s)) + "\n";
    struct Case {
        double stoppedSeconds; // before the tick of the third epoch
        const char* timeline;
    };
    const Case cases[] = {
        // Stopped for a minute: the third epoch at once when continued, the
        // rest a second apart from there.
        { 60, "0:$GPGGA 1000:$GPGGA 62000:$GPGGA 63000:$GPGGA 64000:$GPGGA 65000:$GPGGA" },
        // Held up for less than a second: the clock stays, the next epoch
        // comes at its own time.
        { 0.6, "0:$GPGGA 1000:$GPGGA 2600:$GPGGA 3000:$GPGGA 4000:$GPGGA 5000:$GPGGA" },
    };
    for (const auto& c : cases) {
        PacedRig rig(recorded(), log);
        bool stopped = false;
        rig.run(600'000, [&](PacedRig& r) {
            if (!stopped && r.sent.size() == 2) {
                stopped = true;
                r.clock.seconds += c.stoppedSeconds;
            }
        });
        EXPECT_EQ(rig.timeline(), c.timeline) << "stopped for " << c.stoppedSeconds << " s";
    }
}

TEST(PlaybackPaced, AsFastAsTakenSendsWithoutWaitsAndStillCountsEachLine)
{
    PlaybackPlan plan = recorded();
    plan.asFastAsTaken = true;
    auto logOf = [](int epochs) {
        std::string log;
        for (int s = 0; s < epochs; ++s) {
            char time[16];
            std::snprintf(time, sizeof time, "12%02d%02d", s / 60 % 60, s % 60);
            log += gga(time) + "\n$GPGSV,1,1,00\n";
        }
        return log;
    };
    {
        PacedRig rig(plan, logOf(8));
        rig.run();
        EXPECT_EQ(rig.sent.size(), 16u);
        EXPECT_EQ(rig.longestWaitMs, 0) << "a short log goes out in one turn";
        EXPECT_EQ(rig.sent.back().atMs, 0);
    }
    {
        // About 40 KiB. The fake line takes what it holds between turns of
        // the loop, a millisecond apart: it carries a whole turn in that
        // time, so it is soon found fast and given the most a turn may hand
        // over, never more.
        PacedRig rig(plan, logOf(500));
        std::size_t mostPending = 0;
        rig.tx->onSent = [&](const std::string& s) {
            mostPending = std::max(mostPending, rig.port.pending);
            rig.sent.push_back({ 0, s });
        };
        rig.run(600'000, [](PacedRig& r) { r.clock.seconds += 0.001; });
        EXPECT_EQ(rig.sent.size(), 1000u);
        EXPECT_LE(mostPending, BurstRoom::maxTurn + 80) << "a turn ends with its burst";
        EXPECT_GT(mostPending, BurstRoom::maxTurn - 80) << "a fast line gets whole bursts";
        EXPECT_EQ(rig.longestWaitMs, 0);
    }
    {
        // A line that carries nothing (a stalled reader) holds no more than
        // the usual backlog and a line, and is said to be behind once it has
        // been for a second.
        PacedRig rig(plan, logOf(500));
        rig.drainLine = false;
        rig.run(3000); // virtual ms
        EXPECT_LE(rig.port.pending, 300u + 70u);
        EXPECT_GT(rig.port.pending, 300u - 70u);
        EXPECT_TRUE(rig.state.lineOverloaded.get());
    }
    {
        PacedRig rig(plan, logOf(8));
        rig.tx->setCountLimit(5);
        rig.run();
        EXPECT_EQ(rig.lines().size(), 5u) << "the count ends inside an epoch";
        EXPECT_EQ(rig.lines().back().substr(0, 13), "$GPGGA,120002");
    }
}

TEST(PlaybackPaced, AsFastAsTakenGoesAsFastAsTheFurtherOutputsTakeIt)
{
    PlaybackPlan plan = recorded();
    plan.asFastAsTaken = true;
    std::string log;
    for (int s = 0; s < 1500; ++s) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d", s / 60 % 60, s % 60);
        log += gga(time) + "\n";
    }
    PacedRig rig(plan, log);
    rig.output.stalled = true; // a TCP client that reads nothing for now
    rig.run(200);
    const std::size_t heldAt = rig.sent.size();
    EXPECT_GT(rig.output.backlog.size(), BurstRoom::maxOutputBacklog);
    EXPECT_LE(rig.output.backlog.size(), BurstRoom::maxOutputBacklog + BurstRoom::maxTurn + 80);
    EXPECT_FALSE(rig.state.lineOverloaded.get()) << "the line is not behind";
    EXPECT_TRUE(rig.timer.isActive()) << "a stalled output holds the burst back but never ends the run";
    rig.output.unstall();
    rig.run(400);
    EXPECT_GT(rig.sent.size(), heldAt);
    EXPECT_EQ(rig.sent.size(), 1500u);
    EXPECT_EQ(rig.output.received, rig.port.written) << "the output got every line the line took";
}

TEST(PlaybackPaced, AsFastAsTakenABatchTheLineRefusesWaitsWholeAndIsReportedOnce)
{
    PlaybackPlan plan = recorded();
    plan.asFastAsTaken = true;
    std::string log;
    for (int s = 0; s < 6; ++s)
        log += gga("12000" + std::to_string(s)) + "\n";
    PacedRig rig(plan, log);
    int reported = 0;
    rig.tx->onReading = [&](const nmea::Reading&) { ++reported; };
    rig.port.refuseWrites = true;
    int ticks = 0;
    rig.run(600'000, [&](PacedRig& r) {
        if (++ticks == 4)
            r.port.refuseWrites = false;
    });
    ASSERT_EQ(rig.sent.size(), 6u);
    EXPECT_EQ(rig.port.written, [&] {
        std::string all;
        for (const auto& s : rig.sent)
            all += s.line + "\r\n";
        return all;
    }()) << "each line once, in order, only after the line took it";
    EXPECT_EQ(rig.sent.front().line.substr(0, 13), "$GPGGA,120000");
    EXPECT_EQ(reported, 6);
    EXPECT_GE(rig.sent.front().atMs, 3) << "held while refused";
}

TEST(PlaybackPaced, AnEpochTheLineCannotTakeAtOnceWaitsForItWhole)
{
    // Each line about 60 bytes: the fake line holds what it was given until
    // drained, so an epoch of ten lines does not fit at once.
    std::string log = gga("120000") + "\n";
    for (int i = 0; i < 9; ++i)
        log += "$GPGSV,3,1,09,01,19,319,41,02,17,093,40,04,09,049,37,05,60,046," + std::to_string(10 + i) + "\n";
    log += gga("120001") + "\n";
    PacedRig rig(recorded(), log);
    rig.run();
    ASSERT_EQ(rig.sent.size(), 11u);
    EXPECT_EQ(rig.port.written.size(), [&] {
        std::size_t n = 0;
        for (const auto& s : rig.sent)
            n += s.line.size() + 2;
        return n;
    }()) << "nothing lost or cut";
    EXPECT_GT(rig.sent[9].atMs, 0) << "the rest of the epoch waited for the line";
    EXPECT_LT(rig.sent[9].atMs, 1000);
    EXPECT_EQ(rig.sent[10].atMs, 1000) << "the next epoch still at its own time";
}

} // namespace
} // namespace korvane::testing
