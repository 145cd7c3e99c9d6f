/*
 * Tests that a simulation source built through parts.makeSimulationSource sets every timer wait,
 * the first included. TimedSource writes one numbered line per tick, and it answers each
 * nextTickMs call from its delay list, recording the pacing interval it was given. The
 * transmission asks for the first wait at Send and for another after each tick. When the list runs
 * out, the source returns the pacing interval. Without a maker, the built-in simulation keeps the
 * interval read from text5.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "state/window_state.h"
#include "transmission/transmission.h"

namespace korvane::testing {
namespace {

// A source with its own timeline: each tick sends the next line and asks for
// the next tick after the delay it was given for that line.
class TimedSource : public SentenceSource {
public:
    explicit TimedSource(std::vector<int> delays)
        : delays_(std::move(delays))
    {
    }
    SourceStep tick(SentenceLine& line) override
    {
        // A refused put reports HeldBack instead of Sent. The number is next_ as it stands: the
        // first call of nextTickMs at Send raises it to 1, so the first tick writes "tick 1".
        return line.put("$GPTXT,01,01,02,tick " + std::to_string(next_) + "*00") ? SourceStep::Sent
                                                                                 : SourceStep::HeldBack;
    }
    int nextTickMs(int intervalMs) override
    {
        intervals.push_back(intervalMs);
        // Each call uses up one delay; once the list is spent, the source falls back to the
        // interval it was given.
        return next_ < delays_.size() ? delays_[next_++] : intervalMs;
    }
    std::vector<int> intervals; // the pacing interval it was given each time

private:
    std::vector<int> delays_;
    std::size_t next_ = 0;
};

struct TimedRig {
    platform::FakeEventLoop loop;
    WindowState state;
    platform::FakeSerialPort port { loop };
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.5f } };
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    // Set by the maker and owned by tx; it stays null when no maker is installed.
    TimedSource* source = nullptr;
    std::unique_ptr<Transmission> tx;

    // Without delays, the transmission makes its own source.
    explicit TimedRig(std::optional<std::vector<int>> delays)
    {
        TransmissionParts parts { port, timer, clock, random, files, messages, dialog,
            [](int) { return std::string("/dev/ttyS0"); } };
        if (delays)
            parts.makeSimulationSource
                = [this, delays = *delays](nmea::SimulatedReceiver&, Clock&, RandomSource&, ReadingReport) {
                      auto made = std::make_unique<TimedSource>(delays);
                      source = made.get();
                      return made;
                  };
        tx = std::make_unique<Transmission>(state, std::move(parts));
    }
};

TEST(SourceTiming, TheSourceSetsEveryWaitIncludingTheFirst)
{
    // Trace: Send gets 0 (next_ 1). The ticks then write tick 1 to tick 4 and get 1000, 35, -5 and
    // finally 250, once the list is spent.
    TimedRig rig(std::vector<int> { 0, 1000, 35, -5 });
    rig.state.text5.set("250");
    rig.tx->send();
    ASSERT_NE(rig.source, nullptr) << "the transmission made its source through the given maker";
    EXPECT_EQ(rig.timer.lastInterval, 0) << "the first wait is the source's too";
    const std::vector<int> expected { 1000, 35, 0, 250 }; // a negative wait is no wait; then the interval
    for (int wait : expected) {
        // Empty the fake line before each tick so that what is pending does not hold the next line
        // back.
        rig.port.drain();
        ASSERT_TRUE(rig.timer.fire());
        EXPECT_EQ(rig.timer.lastInterval, wait);
    }
    // Five calls, one at Send and one per tick, each told the text5 interval of 250.
    EXPECT_EQ(rig.source->intervals, std::vector<int>(5, 250)) << "each time it is told the pacing interval";
    EXPECT_EQ(rig.port.written.find("tick 5"), std::string::npos) << "one line per tick, four ticks";
    EXPECT_NE(rig.port.written.find("tick 4"), std::string::npos);
}

TEST(SourceTiming, WithoutAMakerTheSimulationKeepsThePacingInterval)
{
    TimedRig rig(std::nullopt);
    rig.state.text5.set("300");
    rig.tx->send();
    // The maker was never called, so the built-in simulation ran.
    EXPECT_EQ(rig.source, nullptr);
    EXPECT_EQ(rig.timer.lastInterval, 300);
    rig.port.drain();
    ASSERT_TRUE(rig.timer.fire());
    EXPECT_NE(rig.port.written.find("$GPGGA"), std::string::npos);
    EXPECT_EQ(rig.timer.lastInterval, 300);
}

} // namespace
} // namespace korvane::testing
