// Further outputs beside the line: every one gets the same stream, and none
// of them, nor the line, holds back, delays or ends another.
#include <gtest/gtest.h>

#include "platform/fake/fake_output.h"
#include "tests/support/lines.h"
#include "tests/transmission/transmission_rig.h"

namespace korvane::testing {
namespace {

// A second transmission, outTx, writes to the rig's port and also to two further outputs, one of
// which drops everything it is given.
struct OutputsRig : TransmissionRig {
    platform::FakeOutput network { loop };
    platform::FakeOutput refusing { loop };
    Transmission outTx { state,
        { port, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/ttyS0"); },
            { &network, &refusing } } };
    // Every sentence outTx hands to its onSent callback, in order.
    std::vector<std::string> outSent;

    OutputsRig()
    {
        refusing.dropAll = true;
        outTx.onSent = [this](const std::string& s) { outSent.push_back(s); };
        outTx.onFinished = [this] { ++finished; }; // the rig's own tx is not used here
    }
    // Fires the rig's timer and fails the test if it was no longer running.
    void fire() { ASSERT_TRUE(timer.fire()); }
};

std::vector<std::string> linesOf(const std::string& bytes)
{
    return splitLines(bytes, LineEnds::CrLf);
}

TEST(Outputs, EverySimulatedSentenceReachesTheOutputsEvenWhenTheLineHoldsItsCycleBack)
{
    OutputsRig rig;
    rig.outTx.setCountLimit(2);
    rig.outTx.send();
    // Both of the first two cycles are held back on the line, yet the network gets all ten of
    // their sentences.
    rig.port.pending = 100000; // a reader that does not read
    rig.fire();
    rig.fire();
    EXPECT_TRUE(rig.port.written.empty());
    EXPECT_TRUE(rig.outSent.empty()) << "held back on the line: neither logged nor echoed";
    EXPECT_EQ(typesOf(linesOf(rig.network.received)).size(), 10u);

    rig.port.drain();
    // The count of 2 counts cycles the line took: the two held-back ones plus the two taken make
    // twenty sentences on the network and ten on the line.
    while (rig.finished == 0 && rig.timer.fire())
        rig.port.drain();
    EXPECT_EQ(rig.finished, 1);
    const auto onNetwork = linesOf(rig.network.received);
    ASSERT_EQ(onNetwork.size(), 20u) << rig.network.received;
    for (std::size_t i = 0; i < onNetwork.size(); ++i)
        EXPECT_EQ(typeOf(onNetwork[i]), oneCycle[i % 5]) << onNetwork[i];
    // What the line took is the end of what the network got, in the same order.
    const auto onLine = linesOf(rig.port.written);
    ASSERT_EQ(onLine.size(), 10u);
    EXPECT_TRUE(std::equal(onLine.begin(), onLine.end(), onNetwork.end() - 10));
    // Only sentences the line took reach onSent.
    EXPECT_EQ(rig.outSent, onLine);
    EXPECT_EQ(rig.messages.shown, 0) << "an output that refuses everything is no error";
}

TEST(Outputs, APlayedLineReachesTheOutputsOnceWhenTheLineTakesIt)
{
    OutputsRig rig;
    rig.files.contents["/logs/trip.nmea"] = "$GPGGA,1\r\n$GPRMC,2\r\n$GPVTG,3\r\n";
    rig.dialog.answer = "/logs/trip.nmea";
    rig.outTx.loadFile();
    rig.outTx.send();
    // A played line is not sent to the outputs until the line takes it, so the network receives
    // nothing while the port is full.
    rig.port.pending = 100000;
    for (int i = 0; i < 5; ++i)
        rig.fire();
    EXPECT_TRUE(rig.network.received.empty()) << "a recording waits for the line; it is never skipped";
    rig.port.drain();
    while (rig.finished == 0 && rig.timer.fire())
        rig.port.drain();
    EXPECT_EQ(rig.finished, 1);
    const std::vector<std::string> lines { "$GPGGA,1", "$GPRMC,2", "$GPVTG,3" };
    EXPECT_EQ(linesOf(rig.port.written), lines);
    EXPECT_EQ(linesOf(rig.network.received), lines);
}

TEST(Outputs, AFailingOutputNeverEndsTheTransmission)
{
    OutputsRig rig;
    rig.outTx.setCountLimit(3);
    rig.outTx.send();
    rig.fire();
    // The network output fails after the first cycle; the next two cycles still go out, so 3
    // cycles of 5 give 15 sentences and the end is Normal.
    rig.network.fail("listener gone");
    for (int i = 0; i < 2; ++i) {
        rig.port.drain();
        rig.fire();
    }
    EXPECT_EQ(rig.finished, 1) << "ended by its count";
    EXPECT_EQ(rig.outTx.lastEnd(), TransmissionEnd::Normal);
    EXPECT_EQ(rig.outSent.size(), 15u);
    EXPECT_FALSE(rig.network.isOpen());
    EXPECT_EQ(rig.network.closeCalls, 0) << "the transmission leaves its outputs to their owner";
}

} // namespace
} // namespace korvane::testing
