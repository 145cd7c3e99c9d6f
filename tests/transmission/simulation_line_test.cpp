// The simulated receiver on a line that cannot always take the next sentence.
#include <gtest/gtest.h>

#include <set>

#include "tests/transmission/transmission_rig.h"

namespace korvane::testing {
namespace {

// A port whose line is busy at chosen moments: the n-th write (counting from
// 1) is refused, or the n-th look at the backlog finds more than a cycle.
class BusyMomentsPort : public platform::FakeSerialPort {
public:
    using FakeSerialPort::FakeSerialPort;
    bool write(std::string_view bytes) override
    {
        if (refusedWrites.count(++writes))
            return false;
        return FakeSerialPort::write(bytes);
    }
    std::size_t pendingBytes() const override
    {
        return busyLooks.count(++looks) ? 301 : FakeSerialPort::pendingBytes();
    }
    std::set<int> refusedWrites;
    std::set<int> busyLooks;
    int writes = 0;
    mutable int looks = 0;
};

struct BusyRig : TransmissionRig {
    BusyMomentsPort busyPort { loop };
    Transmission busyTx { state,
        { busyPort, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/ttyS0"); } } };
    std::vector<std::string> busySent;
    BusyRig()
    {
        busyTx.onSent = [this](const std::string& s) { busySent.push_back(s); };
        busyTx.onFinished = [this] { ++finished; }; // the rig's own tx is not used here
    }
    std::vector<std::string> typesSent() const { return typesOf(busySent); }
};

// A cycle goes out whole or not at all: a backlog at its start holds all of
// it back, and a write the port refuses holds back the rest of its cycle, so
// a consumer never misses a sentence in the middle of a cycle while later
// ones of it arrive. A cycle held back, wholly or in part, does not count.
TEST(SimulationBusyLine, NothingAfterAHeldBackSentenceOfTheSameCycleGoesOut)
{
    struct Case {
        int refusedWrite; // 0: a backlog at the start of the first cycle
        std::size_t sentOfFirstCycle;
    };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            c.refusedWrite ? "write refused at sentence " + std::to_string(c.refusedWrite) : "backlog at the start");
        BusyRig rig;
        if (c.refusedWrite)
            rig.busyPort.refusedWrites.insert(c.refusedWrite);
        else
            rig.busyPort.busyLooks.insert(1);
        rig.busyTx.setCountLimit(2);
        rig.busyTx.send();
        ASSERT_TRUE(rig.timer.fire());
        const std::vector<std::string> firstCycle(oneCycle.begin(), oneCycle.begin() + c.sentOfFirstCycle);
        EXPECT_EQ(rig.typesSent(), firstCycle);
        EXPECT_TRUE(rig.state.lineOverloaded.get());
        std::size_t bytes = 0;
        for (const auto& s : rig.busySent)
            bytes += s.size() + 2;
        EXPECT_EQ(rig.busyPort.written.size(), bytes) << "logged and echoed exactly what the port took";

        for (int i = 0; i < 5 && rig.finished == 0; ++i) {
            rig.busyPort.drain();
            ASSERT_TRUE(rig.timer.fire());
        }
        EXPECT_EQ(rig.finished, 1);
        EXPECT_FALSE(rig.busyPort.isOpen());
        EXPECT_EQ(rig.busySent.size(), firstCycle.size() + 10) << "two whole cycles still go out";
        EXPECT_FALSE(rig.state.lineOverloaded.get());
    }
}

TEST(SimulationBusyLine, AStalledReaderHoldsCyclesBackButNeverEndsTheTransmission)
{
    TransmissionRig rig;
    rig.tx.setCountLimit(3);
    rig.tx.send();
    rig.port.pending = 100000;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(rig.timer.fire());
    rig.expectSending(); // a count of held-back cycles is no count
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.messages.shown, 0);
    EXPECT_EQ(rig.tickUntilIdle(10), 3);
    EXPECT_EQ(rig.sent.size(), 15u);
}

} // namespace
} // namespace korvane::testing
