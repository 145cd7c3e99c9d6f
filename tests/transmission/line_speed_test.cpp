// How long a played log takes on a serial line at each speed, in virtual
// time: the line model (line_rate.h) says what the consumer has not got yet,
// and the transmission holds lines back while too much waits (line_guard.h).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/line_rate.h"
#include "tests/transmission/transmission_rig.h"

namespace korvane::testing {
namespace {

// A device that takes every byte at once (as a pseudo-terminal or a
// null-modem program does), behind which a line at `baud` carries them off.
class LineAtSpeed : public platform::FakeSerialPort {
public:
    LineAtSpeed(platform::EventLoop& loop, int baud, const platform::LineRate::Clock::time_point& now)
        : FakeSerialPort(loop)
        , line_(platform::LineRate::atBaud(baud))
        , now_(now)
    {
    }
    bool write(std::string_view bytes) override
    {
        if (!FakeSerialPort::write(bytes))
            return false;
        line_.sent(bytes.size(), now_);
        return true;
    }
    std::size_t pendingBytes() const override { return line_.backlog(now_); }

private:
    platform::LineRate line_;
    const platform::LineRate::Clock::time_point& now_;
};

// 1,000 lines of 66 bytes with CR LF: 66,000 bytes.
std::string thousandLines()
{
    std::string content;
    for (int i = 0; i < 1000; ++i) {
        std::string line = "$GPTST," + std::to_string(100000 + i) + ",";
        line.resize(64, 'x');
        content += line + "\r\n";
    }
    return content;
}

TEST(LineSpeed, APlayedLogTakesWhatTheLineNeedsAtEachSpeed)
{
    struct Case {
        int baud;
        double lineSeconds; // 66,000 bytes at baud / 10 bytes a second
    };
    const Case cases[] = {
        { 4800, 137.5 },
        { 9600, 68.75 },
        { 19200, 34.375 },
        { 38400, 17.1875 },
        { 57600, 11.4583 },
        { 115200, 5.7292 },
    };
    const std::string content = thousandLines();
    ASSERT_EQ(content.size(), 66000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        platform::FakeEventLoop loop;
        auto now = platform::LineRate::Clock::time_point() + std::chrono::hours(1);
        LineAtSpeed port(loop, c.baud, now);
        WindowState state;
        state.text5.set("1");
        LoopTimer timer(loop);
        platform::FakeClock clock;
        platform::ScriptedRandomSource random { { 0.5f } };
        platform::FakeTextFiles files;
        platform::FakeMessageBox messages;
        platform::FakeFileDialog dialog;
        Transmission tx(state,
            { port, timer, clock, random, files, messages, dialog, [](int) { return std::string("/dev/ttyS0"); } });
        int finished = 0;
        tx.onFinished = [&] { ++finished; };
        files.contents["/logs/long.nmea"] = content;
        dialog.answer = "/logs/long.nmea";
        tx.loadFile();
        tx.send();
        auto lastWrite = now;
        std::size_t written = 0;
        for (int ticks = 0; finished == 0 && ticks < 1'000'000; ++ticks) {
            now += std::chrono::milliseconds(timer.lastInterval);
            if (!timer.fire())
                break;
            if (port.written.size() != written) {
                written = port.written.size();
                lastWrite = now;
            }
        }
        loop.runPending();
        EXPECT_EQ(port.written, content) << "every line, whole and in order";
        EXPECT_EQ(finished, 1);
        // The last line is handed over while at most lineBacklogLimit bytes
        // (and the line itself) still wait, so it leaves within that much of
        // the whole log's line time.
        const double seconds = std::chrono::duration<double>(
            lastWrite - (platform::LineRate::Clock::time_point() + std::chrono::hours(1)))
                                   .count();
        const double lineTime = 66000.0 / platform::bytesPerSecondAt(c.baud);
        EXPECT_NEAR(lineTime, c.lineSeconds, 0.001);
        EXPECT_LE(seconds, lineTime);
        EXPECT_GE(seconds, lineTime - 400.0 / platform::bytesPerSecondAt(c.baud));
    }
}

TEST(LineSpeed, EachSpeedCarriesATenthOfItsBitsAsBytes)
{
    EXPECT_EQ(platform::kLineSpeeds.front(), platform::kDefaultLineSpeed);
    for (int baud : platform::kLineSpeeds) {
        EXPECT_TRUE(platform::isLineSpeed(baud));
        EXPECT_DOUBLE_EQ(platform::bytesPerSecondAt(baud), baud / 10.0);
    }
    for (long notOne : { 0L, 1234L, 4801L, 230400L, -4800L })
        EXPECT_FALSE(platform::isLineSpeed(notOne)) << notOne;
    EXPECT_EQ(platform::lineSpeedsText(), "4800, 9600, 19200, 38400, 57600 or 115200");
}

} // namespace
} // namespace korvane::testing
