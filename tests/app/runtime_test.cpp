#include "app/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "tests/app/runtime_rig.h"

namespace korvane::app {
namespace {

using testing::RuntimeRig;

// Each way a headless run ends, and the status and the one line it leaves.
TEST(RuntimeTest, EachWayARunEndsHasItsStatus)
{
    struct Case {
        const char* name;
        std::function<void(RuntimeRig&)> before; // before Send
        std::function<void(RuntimeRig&)> during; // after the first cycle went out
        int status;
        const char* line; // the start of the only line said; "" for none
        int watchdogStarts; // only a quit request starts it
    };
    const std::vector<Case> cases {
        { "normal end", [](RuntimeRig& r) { r.runtime->transmission().setCountLimit(1); }, nullptr, 0, "", 0 },
        { "port error", [](RuntimeRig& r) { r.port->missingDevices = { "/dev/ttyUSB0" }; }, nullptr, 1,
            "korvane: /dev/ttyUSB0: No such file or directory", 0 },
        { "file error", [](RuntimeRig& r) { r.runtime->state().nmeaFilePath = "/logs/none.nmea"; }, nullptr, 1,
            "korvane: /logs/none.nmea: ", 0 },
        { "device failure", nullptr, [](RuntimeRig& r) { r.port->fail("the device went away"); }, 1,
            "korvane: /dev/ttyUSB0: sending failed: the device went away; the transmission ended", 0 },
        { "echo failure", nullptr, [](RuntimeRig& r) { r.echo.onFailed(EPIPE); }, 1,
            "korvane: echo on standard output: Broken pipe; ending", 0 },
        { "quit signal", nullptr, [](RuntimeRig& r) { r.quit.request(SIGTERM); }, 0, "", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeRig rig;
        if (c.before)
            c.before(rig);
        rig.runtime->transmission().send();
        if (c.during) {
            rig.timer.fire();
            ASSERT_FALSE(rig.echo.written.empty()) << "the first cycle went out";
            c.during(rig);
        }
        rig.runToExit();
        EXPECT_EQ(rig.loop.exits, 1);
        EXPECT_EQ(rig.loop.exitStatus, c.status);
        if (std::string(c.line).empty()) {
            EXPECT_TRUE(rig.sink.lines.empty()) << rig.sink.lines.front();
        } else {
            ASSERT_EQ(rig.sink.lines.size(), 1u);
            EXPECT_EQ(rig.sink.lines[0].rfind(c.line, 0), 0u) << rig.sink.lines[0];
        }
        EXPECT_EQ(rig.watchdog.starts, c.watchdogStarts);
    }
}

// Shutdown: the transmission stops first, so that nothing is sent after and
// the echo is complete; the outputs and the echo finish; and only once all
// three are done does the loop end, with the status.
// Where a run can see a consumer, --wait-for-consumer holds the start (the
// line is not even opened) until one arrives; where it cannot, it starts at once.
TEST(RuntimeTest, WaitingForAConsumerHoldsTheStartUntilOneArrives)
{
    struct Case {
        const char* name;
        bool wait; // --wait-for-consumer
        bool networkOnly; // --tcp or --udp, no line
        bool lineSeesNone; // a virtual port nobody has opened yet
        bool tcp; // a server among the outputs
        bool udp; // a datagram sender among the outputs
        std::function<void(RuntimeRig&)> arrive; // none: starts at once
        const char* said; // while waiting
    };
    auto lineConsumer = [](RuntimeRig& r) { r.port->consumerArrives(); };
    auto tcpClient = [](RuntimeRig& r) { r.tcp.clientConnects(); };
    const std::vector<Case> cases {
        { "without the option", false, false, true, true, false, nullptr, "" },
        { "a device is read from at once", true, false, false, false, false, nullptr, "" },
        { "a device with a server", true, false, false, true, false, nullptr, "" },
        { "datagrams alone cannot tell", true, true, false, false, true, nullptr, "" },
        { "a virtual port", true, false, true, false, false, lineConsumer,
            "korvane: waiting for a consumer: sending begins when a program opens /dev/pts/7" },
        { "a virtual port and datagrams", true, false, true, false, true, lineConsumer,
            "korvane: waiting for a consumer: sending begins when a program opens /dev/pts/7" },
        { "a virtual port, a client comes first", true, false, true, true, false, tcpClient,
            "korvane: waiting for a consumer: sending begins when a program opens /dev/pts/7 or a TCP client "
            "connects" },
        { "the network alone", true, true, false, true, true, tcpClient,
            "korvane: waiting for a consumer: sending begins when a TCP client connects" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options = RuntimeRig::headless();
        options.waitForConsumer = c.wait;
        if (c.networkOnly) {
            options.device.reset();
            options.tcp = { "10110" };
        } else {
            options.device = "/dev/pts/7";
        }
        RuntimeRig rig(options, [&](RuntimeRig& r) {
            r.port->consumer = !c.lineSeesNone;
            r.tcp.watchesClients = true;
            if (c.tcp)
                r.outputs.members.push_back(&r.tcp);
            if (c.udp)
                r.outputs.members.push_back(&r.udp);
        });
        rig.runtime->transmission().setCountLimit(3);
        rig.runtime->start();
        if (c.arrive) {
            for (int i = 0; i < 5; ++i) {
                rig.loop.runPending();
                rig.timer.fire();
            }
            EXPECT_EQ(rig.port->openCalls, 0) << "nothing opened while waiting";
            EXPECT_TRUE(rig.echo.written.empty());
            ASSERT_EQ(rig.sink.lines.size(), 1u);
            EXPECT_EQ(rig.sink.lines[0], c.said);
            c.arrive(rig);
            rig.loop.runPending();
            // A second consumer starts nothing more.
            rig.port->consumerArrives();
            rig.tcp.clientConnects();
        }
        rig.runToExit();
        EXPECT_EQ(rig.port->openCalls, 1);
        EXPECT_EQ(rig.echo.written.size(), 15u) << "three whole cycles";
        EXPECT_EQ(rig.loop.exitStatus, 0);
        if (!c.arrive) {
            EXPECT_TRUE(rig.sink.lines.empty()) << rig.sink.lines.front();
        }
    }
}

// In the window Send pressed by hand while --send waits starts at once, and
// a consumer coming after the user's Stop starts nothing more.
TEST(RuntimeTest, SendPressedWhileWaitingEndsTheWait)
{
    Options options = RuntimeRig::headless();
    options.headless = false;
    options.echo = false;
    options.send = true;
    options.waitForConsumer = true;
    RuntimeRig rig(options, [](RuntimeRig& r) { r.port->consumer = false; });
    rig.runtime->start();
    rig.loop.runPending();
    EXPECT_EQ(rig.port->openCalls, 0);
    rig.runtime->transmission().send();
    rig.timer.fire();
    EXPECT_EQ(rig.port->openCalls, 1);
    rig.runtime->transmission().stop();
    rig.timer.fire();
    rig.loop.runPending();
    const std::string written = rig.port->written;
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(rig.port->isOpen());
    rig.port->consumerArrives();
    rig.loop.runPending();
    rig.timer.fire();
    EXPECT_EQ(rig.port->openCalls, 1) << "the consumer started nothing";
    EXPECT_EQ(rig.port->written, written);
}

TEST(RuntimeTest, AQuitWhileWaitingForAConsumerEndsTheRunWithNothingSent)
{
    Options options = RuntimeRig::headless();
    options.waitForConsumer = true;
    RuntimeRig rig(options, [](RuntimeRig& r) { r.port->consumer = false; });
    rig.runtime->start();
    rig.loop.runPending();
    rig.quit.request(SIGTERM);
    rig.loop.runPending();
    rig.port->consumerArrives();
    rig.runToExit();
    EXPECT_EQ(rig.loop.exits, 1);
    EXPECT_EQ(rig.loop.exitStatus, 0);
    EXPECT_EQ(rig.port->openCalls, 0);
    EXPECT_TRUE(rig.echo.written.empty());
}

// A playback is followed on a terminal's status line headless, and in the
// window for its tooltip; headless without a terminal nothing but the
// notices is said.
TEST(RuntimeTest, APlaybackIsFollowedWhereSomeoneWatches)
{
    struct Case {
        const char* name;
        bool headless;
        bool terminal;
        bool statuses;
        bool positions;
    };
    const Case cases[] = {
        { "headless on a terminal", true, true, true, false },
        { "headless, standard error a file", true, false, false, false },
        { "the window", false, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options = RuntimeRig::headless();
        options.headless = c.headless;
        options.echo = c.headless;
        RuntimeRig rig(options, [&](RuntimeRig& r) {
            r.progressLine = c.terminal;
            r.files.contents["/logs/day.nmea"] = "$GPGGA,123519,,,,,0,00,,,M,,M,,*00\r\n$GPTXT,1\r\n$GPTXT,2\r\n";
        });
        std::vector<long> positions;
        rig.runtime->onPlaybackPosition = [&](long line, const std::string&) { positions.push_back(line); };
        rig.runtime->state().nmeaFilePath = "/logs/day.nmea";
        rig.runtime->start();
        rig.loop.runPending();
        for (int i = 0; i < 3; ++i) {
            rig.port->drain();
            rig.timer.fire();
            rig.loop.runPending();
            for (auto* t : rig.noticeTimers)
                t->fire();
        }
        if (c.headless)
            rig.runToExit();
        else
            rig.runtime->transmission().stop();
        rig.loop.runPending();
        EXPECT_EQ(rig.port->written, "$GPGGA,123519,,,,,0,00,,,M,,M,,*00\r\n$GPTXT,1\r\n$GPTXT,2\r\n");
        if (c.statuses) {
            // Refreshed after each line here; the line taken away at the end.
            EXPECT_EQ(rig.sink.statuses,
                (std::vector<std::string> {
                    "line 1 of 3 (33%), recorded 12:35:19", "line 2 of 3 (66%), recorded 12:35:19", "" }));
        } else {
            EXPECT_TRUE(rig.sink.statuses.empty());
        }
        if (c.positions) {
            EXPECT_EQ(positions, (std::vector<long> { 0, 1, 2, 3 }));
        } else {
            EXPECT_TRUE(positions.empty());
        }
        EXPECT_TRUE(rig.sink.lines.empty()) << rig.sink.lines.front();
    }
}

TEST(RuntimeTest, ShutdownEndsTheLoopOnlyOnceLineOutputsAndEchoHaveFinished)
{
    using Finish = std::function<void(RuntimeRig&)>;
    const Finish line = [](RuntimeRig& r) { r.port->finishClose(); };
    const Finish outputs = [](RuntimeRig& r) { r.outputs.finishClose(); };
    const Finish echo = [](RuntimeRig& r) { r.echo.finished(); };
    const std::vector<std::vector<Finish>> orders {
        { line, outputs, echo },
        { echo, outputs, line },
        { outputs, line, echo },
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE("order " + std::to_string(i));
        RuntimeRig rig;
        rig.port->closeLater = true;
        rig.outputs.closeLater = true;
        rig.echo.finishLater = true;
        rig.runtime->transmission().send();
        rig.timer.fire();
        rig.log.clear();

        rig.runtime->end(0);
        EXPECT_EQ(rig.log, (testing::Log { "line closes", "outputs close", "echo finishes" }));
        for (const auto& finish : orders[i]) {
            EXPECT_EQ(rig.loop.exits, 0);
            finish(rig);
            rig.loop.runPending();
        }
        EXPECT_EQ(rig.loop.exits, 1);
        EXPECT_EQ(rig.log.back(), "exit 0");
        const auto sentBefore = rig.echo.written.size();
        rig.timer.fire();
        EXPECT_EQ(rig.echo.written.size(), sentBefore) << "nothing is sent after the end";
    }
}

// --count ends the run while the line still writes out what it holds; a quit
// signal then changes nothing but what it must: the run ends once, after
// the drain, with status 0.
TEST(RuntimeTest, AQuitSignalDuringTheDrainEndsTheRunOnceAfterIt)
{
    RuntimeRig rig;
    rig.port->closeLater = true;
    rig.runtime->transmission().setCountLimit(1);
    rig.runtime->transmission().send();
    for (int i = 0; i < 10 && !rig.port->isDraining(); ++i) {
        rig.port->drain();
        rig.timer.fire();
        rig.loop.runPending();
    }
    ASSERT_TRUE(rig.port->isDraining()) << "the count ended the transmission and the line drains";

    EXPECT_TRUE(rig.quit.request(SIGINT));
    EXPECT_FALSE(rig.quit.request(SIGTERM)) << "only the first counts";
    rig.runtime->end(0); // and another end changes nothing
    rig.loop.runPending();
    EXPECT_EQ(rig.loop.exits, 0) << "not before the line has drained";

    rig.port->finishClose();
    rig.loop.runPending();
    EXPECT_EQ(rig.loop.exits, 1);
    EXPECT_EQ(rig.loop.exitStatus, 0);
    EXPECT_EQ(rig.outputs.closeCalls, 1);
    EXPECT_EQ(rig.echo.finishCalls, 1);
    EXPECT_EQ(rig.watchdog.starts, 1);
}

TEST(RuntimeTest, ALaterFailureStillRaisesTheStatus)
{
    RuntimeRig rig;
    rig.echo.finishLater = true;
    rig.runtime->transmission().send();
    rig.timer.fire();
    rig.quit.request(SIGTERM);
    rig.echo.onFailed(ENOSPC); // the echo fails while it finishes
    rig.echo.finished();
    rig.loop.runPending();
    EXPECT_EQ(rig.loop.exits, 1);
    EXPECT_EQ(rig.loop.exitStatus, 1);
}

// In the window a quit request asks the form to quit; the watchdog starts
// all the same.
TEST(RuntimeTest, TheWindowDecidesWhatAQuitRequestDoes)
{
    RuntimeRig rig;
    int asked = 0;
    rig.runtime->onQuitRequested = [&] { ++asked; };
    rig.quit.request(SIGHUP);
    rig.loop.runPending();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.watchdog.starts, 1);
    EXPECT_EQ(rig.loop.exits, 0);
}

// The line flipping between falling behind and keeping up with each
// sentence is said once, naming the device, and then once a period.
TEST(RuntimeTest, TheOverloadedLineIsSaidRateLimitedAndNamesTheDevice)
{
    RuntimeRig rig;
    auto& overloaded = rig.runtime->state().lineOverloaded;
    for (int i = 0; i < 100; ++i) {
        overloaded.set(true);
        overloaded.set(false);
    }
    ASSERT_EQ(rig.sink.lines.size(), 1u);
    EXPECT_EQ(rig.sink.lines[0], "korvane: /dev/ttyUSB0: the line takes sentences slower than they come; holding back");
    ASSERT_EQ(rig.noticeTimers.size(), 1u);
    rig.noticeTimers[0]->fire();
    ASSERT_EQ(rig.sink.lines.size(), 2u);
    EXPECT_EQ(
        rig.sink.lines[1], "korvane: /dev/ttyUSB0: the line keeps up again (overload began 99 times in the last 5 s)");
}

// What the outputs and the echo report is said through the run's one
// report, with and without the window: a client coming and going at once,
// a state that flips with every sentence once when it begins and then once
// a period, with a count.
TEST(RuntimeTest, TheOutputsAndTheEchoAreSaidRateLimitedInBothModes)
{
    enum class From { Outputs, Echo };
    struct Case {
        const char* name;
        bool headless;
        From from;
        std::string subject;
        std::string state;
        std::string began;
        std::string ended;
        std::string arrived; // an event before the flipping, none when empty
        std::string left; // an event during it
    };
    const std::string client = "client 127.0.0.1:40112";
    const Case tcp { "headless, a TCP client", true, From::Outputs, "tcp 127.0.0.1:10110", "behind 127.0.0.1:40112",
        client + " falls behind (17 KiB wait for it)", client + " keeps up again", client + " connected (1 of 16)",
        client + " left (end of stream)" };
    Case tcpInWindow = tcp;
    tcpInWindow.name = "window, a TCP client";
    tcpInWindow.headless = false;
    const Case udp { "headless, UDP refused", true, From::Outputs, "UDP 127.0.0.1:10111", "refused",
        "dropping datagrams (Message too long)", "datagrams go out again (50 dropped so far)", "", "" };
    const Case echo { "headless, a stalled echo", true, From::Echo, "standard output", "dropping",
        "does not keep up; echoed lines are dropped", "keeps up again (80 echoed lines dropped so far)", "", "" };
    Case echoInWindow = echo;
    echoInWindow.name = "window, a stalled echo";
    echoInWindow.headless = false;

    for (const Case& c : { tcp, tcpInWindow, udp, echo, echoInWindow }) {
        SCOPED_TRACE(c.name);
        Options options = RuntimeRig::headless();
        options.headless = c.headless;
        RuntimeRig rig(options);
        auto& raise = c.from == From::Outputs ? rig.outputs.onNotice : rig.echo.onNotice;
        ASSERT_TRUE(raise) << "the run listens to it";
        // As the output would: from the event loop.
        auto report = [&](platform::Notice::Kind kind, const std::string& text, const std::string& state) {
            rig.loop.post([&raise, notice = platform::Notice { kind, c.subject, text, state }] { raise(notice); });
        };
        using Kind = platform::Notice::Kind;
        std::vector<std::string> expected;
        auto line = [&](const std::string& text) { return "korvane: " + c.subject + ": " + text; };
        if (!c.arrived.empty()) {
            report(Kind::Event, c.arrived, "");
            expected.push_back(line(c.arrived));
        }
        expected.push_back(line(c.began));
        for (int i = 0; i < 50; ++i) {
            report(Kind::Began, c.began, c.state);
            report(Kind::Ended, c.ended, c.state);
        }
        if (!c.left.empty()) {
            report(Kind::Event, c.left, "");
            expected.push_back(line(c.left)); // said at once, within the quiet period
        }
        rig.loop.runPending();
        EXPECT_EQ(rig.sink.lines, expected);

        for (auto* timer : rig.noticeTimers)
            timer->fire();
        expected.push_back(line(c.ended + " (" + c.state + " began 49 times in the last 5 s)"));
        EXPECT_EQ(rig.sink.lines, expected);
        for (auto* timer : rig.noticeTimers)
            timer->fire();
        EXPECT_EQ(rig.sink.lines.size(), expected.size()) << "nothing new, nothing said";

        // The window shows the line's overload in its caption; only a run
        // without one says it here.
        rig.runtime->state().lineOverloaded.set(true);
        EXPECT_EQ(rig.sink.lines.size(), expected.size() + (c.headless ? 1 : 0));

        rig.runtime.reset();
        EXPECT_FALSE(rig.outputs.onNotice) << "nothing reaches a report that has gone";
        EXPECT_FALSE(rig.echo.onNotice);
    }
}

// Korvane.ini maps a port to the master side of a pseudo-terminal, where
// nothing reaches a consumer: refused like a device that does not open,
// with the reason said first.
TEST(RuntimeTest, APortMappedToAPseudoTerminalMasterIsRefused)
{
    app::Options options = RuntimeRig::headless();
    options.device.reset();
    RuntimeRig rig(options);
    rig.store.content = "Port=3\r\nCOM3=/dev/ptmx\r\n";
    rig.runtime->state().text4.set("3");
    rig.runtime->transmission().send();
    rig.runToExit();
    EXPECT_EQ(rig.port->openCalls, 0);
    EXPECT_EQ(rig.loop.exitStatus, 1);
    EXPECT_EQ(rig.sink.lines,
        (std::vector<std::string> { "korvane: /dev/ptmx (port 3 in Korvane.ini): the master side of a "
                                    "pseudo-terminal; nothing written there reaches a consumer",
            "korvane: port 3: names no device" }));
}

TEST(RuntimeTest, ARefusedSettingsFileIsSaidAndRemembered)
{
    RuntimeRig rig;
    rig.store.writable = false;
    auto written = rig.runtime->settings().write("Port=1\r\n");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(rig.runtime->settings().problem(), "Korvane.ini may not be written");
    EXPECT_EQ(
        rig.sink.lines, std::vector<std::string> { "korvane: settings not saved: Korvane.ini may not be written" });
    rig.store.writable = true;
    EXPECT_TRUE(rig.runtime->settings().write("Port=1\r\n").ok);
    EXPECT_EQ(rig.runtime->settings().problem(), "");
}

} // namespace
} // namespace korvane::app
