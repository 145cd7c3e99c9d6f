/*
 * Tests the simulated transmission through a TransmissionRig. Send reads the port number and the
 * interval from the window state, opens the port and starts the timer. Each rig.tick() empties the
 * fake line and then fires the timer, which writes one cycle of five sentences: VTG, GGA, RMC, GSV
 * and GSA. The checks then read back the bytes written, the window flags, the callbacks and the
 * timer's interval and start count. Between them, the cases cover when cycles go out, how Stop and
 * the count limit end a transmission, how the interval is read, and which edits a running
 * transmission ignores.
 */
#include <gtest/gtest.h>

#include "base/checksum.h"
#include "tests/transmission/transmission_rig.h"

namespace korvane::testing {
namespace {

// Every line carries the checksum of what stands before its "*".
void expectValidChecksums(const std::vector<std::string>& lines)
{
    for (const auto& line : lines) {
        // rfind takes the last '*', so a star earlier in the line cannot split it in the wrong
        // place.
        auto star = line.rfind('*');
        ASSERT_NE(star, std::string::npos) << line;
        // Rebuilding the whole line from its prefix checks both hex digits and also that nothing
        // follows them; the ASSERT above returns only from this helper.
        EXPECT_EQ(text::withChecksum(line.substr(0, star)), line);
    }
}

TEST(Simulation, FirstCycleGoesOutOneIntervalAfterSendWithTheInitialState)
{
    TransmissionRig rig;
    rig.tx.send();

    EXPECT_TRUE(rig.port.isOpen());
    EXPECT_FALSE(rig.state.command2Visible.get());
    EXPECT_TRUE(rig.state.command4Visible.get());
    EXPECT_TRUE(rig.state.sendingActive);
    EXPECT_TRUE(rig.state.simulating);
    EXPECT_EQ(rig.port.openDevice, "/dev/ttyS0");
    // The rig maps port n to "/dev/ttyS" + (n - 1), so the default port 1 opens /dev/ttyS0.
    EXPECT_EQ(rig.portsAsked, std::vector<int> { 1 });
    EXPECT_TRUE(rig.timer.isActive());
    EXPECT_EQ(rig.timer.lastInterval, 500);
    EXPECT_EQ(rig.port.written, "") << "nothing goes out before the first tick";

    ASSERT_TRUE(rig.tick());
    const std::string firstLine = "$GPVTG,360.0,T,,M,16.2,N,30,K*7D\r\n";
    EXPECT_EQ(rig.port.written.substr(0, firstLine.size()), firstLine);
    auto lines = rig.linesWritten();
    EXPECT_EQ(typesOf(lines), oneCycle);
    ASSERT_EQ(lines.size(), 5u);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(lines[1].rfind("$GPGGA,123519,5352.0820,N,01043.1200,E,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("$GPRMC,123519,", 0), 0u) << lines[2];
    expectValidChecksums(lines);
    EXPECT_EQ(rig.sent, lines) << "onSent gets each sentence without CR LF";

    // The log shows them newest first, each with CR LF, in front of the old text.
    std::string log;
    // Prepending each line reverses the order: for lines A then B the log is "B\r\nA\r\n".
    for (const auto& l : lines)
        log = l + "\r\n" + log;
    EXPECT_EQ(rig.state.text1.get(), log);
    // Each sentence was read and reported: VTG speed and course, GGA time.
    using nmea::SentenceKind;
    EXPECT_EQ(rig.readingKinds(),
        (std::vector<SentenceKind> {
            SentenceKind::Vtg, SentenceKind::Gga, SentenceKind::Rmc, SentenceKind::Other, SentenceKind::Other }));
    EXPECT_EQ(rig.readings[0].motion->speedKmh, 30);
    EXPECT_EQ(rig.readings[0].motion->course, 360);
    EXPECT_EQ(rig.readings[1].fix->time, "12:35:19");
    EXPECT_EQ(rig.readings[2].position->latitude, "5352.0820");

    // The next wait starts only after the cycle.
    EXPECT_TRUE(rig.timer.isActive());
    // One start at Send and one after the first cycle, so each wait is timed from the end of the
    // cycle before it.
    EXPECT_EQ(rig.timer.starts, 2);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.linesWritten().size(), 10u);
    EXPECT_EQ(rig.finished, 0);
}

TEST(Simulation, StopRightAfterSendStillSendsOneWholeCycle)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tx.stop();

    EXPECT_FALSE(rig.state.sendingActive);
    EXPECT_FALSE(rig.state.command4Visible.get());
    EXPECT_FALSE(rig.state.command2Visible.get()) << "Send comes back only at the end";
    // Stop only marks the end; the pending wait still runs, and its tick sends the cycle that
    // closes the transmission.
    EXPECT_TRUE(rig.timer.isActive()) << "the wait is not cut short";
    EXPECT_TRUE(rig.port.isOpen());
    EXPECT_EQ(rig.port.written, "");

    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(typesOf(rig.linesWritten()), oneCycle);
    rig.expectIdle();
    EXPECT_EQ(rig.port.closeCalls, 1);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.tx.lastEnd(), TransmissionEnd::Normal);
    EXPECT_FALSE(rig.tick()) << "no tick is due after the end";
}

TEST(Simulation, StopDuringTheThirdWaitEndsAfterTheThirdCycle)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tick();
    rig.tick();
    rig.tx.stop();
    // After two ticks, the Stop falls in the third wait; that wait's single tick ends it, giving 3
    // cycles of 5 sentences, which is 15.
    EXPECT_EQ(rig.tickUntilIdle(), 1);
    EXPECT_EQ(rig.linesWritten().size(), 15u);
    rig.expectIdle();
}

TEST(Simulation, IntervalIsReadFromTheFieldAtSend)
{
    struct Case {
        const char* entry;
        int interval;
        const char* shown; // Text5 afterwards
    };
    // The cases pin the parsing. Values above 5000 fall back to 2500. Zero, negative and
    // unreadable entries, and anything that rounds to 0, fall back to 500. Ties round to even, so
    // 250.5 gives 250 and 251.5 gives 252. Text5 is rewritten only when a fallback replaces the
    // entry, so "12abc" stays as typed.
    const Case cases[] = {
        { "500", 500, "500" },
        { "6000", 2500, "2500" },
        { "5000", 5000, "5000" },
        { "5001", 2500, "2500" },
        { "5000.4", 2500, "2500" },
        { "1e9", 2500, "2500" },
        { "0", 500, "500" },
        { "-5", 500, "500" },
        { "abc", 500, "500" },
        { "", 500, "500" },
        { "0.4", 500, "500" },
        { "250.5", 250, "250.5" },
        { "251.5", 252, "251.5" },
        { "12abc", 12, "12abc" },
        { " 750", 750, " 750" },
        { "1", 1, "1" },
        { "-1e300", 500, "500" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Text5 \"") + c.entry + "\"");
        TransmissionRig rig;
        rig.state.text5.set(c.entry);
        rig.tx.send();
        EXPECT_EQ(rig.timer.lastInterval, c.interval);
        EXPECT_EQ(rig.state.text5.get(), c.shown);
        // The same interval paces every following cycle.
        rig.tick();
        EXPECT_EQ(rig.timer.lastInterval, c.interval);
    }
}

TEST(Simulation, EditsOfPortAndIntervalDuringATransmissionChangeNothingInIt)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.state.text5.set("1000");
    // Port 3 maps to /dev/ttyS2, but only the next Send reads it.
    rig.state.text4.set("3");
    rig.tick();
    EXPECT_EQ(rig.timer.lastInterval, 500);
    EXPECT_EQ(rig.port.openCalls, 1);
    EXPECT_EQ(rig.port.openDevice, "/dev/ttyS0");
    rig.tx.stop();
    rig.tick();

    rig.tx.send(); // the next transmission reads them
    EXPECT_EQ(rig.timer.lastInterval, 1000);
    EXPECT_EQ(rig.port.openDevice, "/dev/ttyS2");
}

TEST(Simulation, TheModelChangedDuringATransmissionGoesIntoTheNextCycle)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tick();
    // Speed 100 km/h is 100 / 1.852 = 54.0 knots in the VTG below.
    rig.receiver.model().speedKmh = 100;
    rig.receiver.model().satellitesInUse = 10;
    rig.receiver.enterLatitude({ 'S', "1000.000" });
    rig.clock.advanceSeconds(1);
    rig.port.written.clear();
    rig.tick();
    auto lines = rig.linesWritten();
    // 10 satellites need ceil(10 / 4) = 3 GSV messages, so 3 + 3 + 1 = 7 lines.
    ASSERT_EQ(lines.size(), 7u) << "ten satellites take three GSV messages";
    EXPECT_EQ(lines[0].rfind("$GPVTG,360.0,T,,M,54.0,N,100,K*", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(",S,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(",1,10,"), std::string::npos) << lines[1];
}

TEST(Simulation, ANewTransmissionResetsVtgSeenAndTheReceiverGoesOnFromItsLastFix)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tx.stop();
    rig.tick();
    // Set here only to show that the next Send clears it.
    rig.state.vtgSeen = true; // as the window sets it on showing a VTG

    rig.clock.advanceSeconds(1);
    rig.tx.send();
    EXPECT_FALSE(rig.state.vtgSeen);
    rig.port.written.clear();
    rig.tick();
    // Moved by the second since the previous transmission's last GGA: north
    // at 30 km/h for one second.
    auto lines = rig.linesWritten();
    ASSERT_EQ(lines.size(), 5u);
    // Position and time follow on from the last GGA. One second at 30 km/h is about 8.33 m, which
    // is 8.33 / 1852 = 0.0045 minutes of latitude, so 5352.0820 becomes 5352.0865 and 123519
    // becomes 123520.
    EXPECT_EQ(lines[1].rfind("$GPGGA,123520,5352.0865,N,01043.1200,E,", 0), 0u) << lines[1];
}

TEST(Simulation, WithoutAReceiverInItsPartsTheTransmissionKeepsItsOwn)
{
    WindowState state;
    platform::FakeSerialPort port;
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.5f } };
    platform::FakeTextFiles files;
    platform::FakeMessageBox messages;
    platform::FakeFileDialog dialog;
    // No receiver pointer is passed, unlike in the rig, so the transmission builds its own and
    // keeps it across transmissions.
    Transmission tx { state, { port, timer, clock, random, files, messages, dialog, [](int n) {
                                  return "/dev/ttyS" + std::to_string(n - 1);
                              } } };
    // Each pass expects its GGA one second on from the previous pass's GGA.
    for (const char* gga : { "$GPGGA,123519,5352.0820,N,", "$GPGGA,123520,5352.0865,N," }) {
        tx.send();
        tx.stop();
        port.drain();
        ASSERT_TRUE(timer.fire());
        const auto lines = splitLines(port.written, LineEnds::CrLf);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1].rfind(gga, 0), 0u) << lines[1] << ": the default model, carried between transmissions";
        port.written.clear();
        port.deliver(); // the line's close, so that the next Send starts
        clock.advanceSeconds(1);
    }
}

TEST(Simulation, CountLimitEndsAsIfStopWerePressedInTime)
{
    struct Case {
        long limit;
        std::size_t sentences;
    };
    // A limit of 0 sends one cycle, just as a limit of 1 does.
    for (const Case c : { Case { 1, 5 }, Case { 3, 15 }, Case { 0, 5 } }) {
        SCOPED_TRACE("count " + std::to_string(c.limit));
        TransmissionRig rig;
        rig.tx.setCountLimit(c.limit);
        rig.tx.send();
        rig.tickUntilIdle(50);
        EXPECT_EQ(rig.linesWritten().size(), c.sentences);
        rig.expectIdle();
        EXPECT_EQ(rig.finished, 1);
    }
    // Each transmission counts afresh.
    TransmissionRig rig;
    rig.tx.setCountLimit(2);
    rig.tx.send();
    rig.tickUntilIdle(50);
    rig.tx.send();
    rig.tickUntilIdle(50);
    // Two runs of 2 cycles each give 4 × 5 = 20 lines, so the count does not carry over between
    // runs.
    EXPECT_EQ(rig.linesWritten().size(), 20u);
}

TEST(Simulation, SendWhileRunningStartsNothingNew)
{
    TransmissionRig rig;
    rig.tx.send();
    rig.tick();
    rig.tx.send();
    EXPECT_EQ(rig.port.openCalls, 1);
    // The second Send started no timer; the two starts are the one at the first Send and the one
    // after its cycle.
    EXPECT_EQ(rig.timer.starts, 2);
    rig.tick();
    EXPECT_EQ(rig.linesWritten().size(), 10u);
}

} // namespace
} // namespace korvane::testing
