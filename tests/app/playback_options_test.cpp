/*
 * Checks how playback options reach a PlaybackPlan. parseOptions turns arguments into either
 * Options or an OptionError whose message names the offending option, and playbackPlanFrom derives
 * the plan from Options. addPlaybackLines fills the fields the command line left unset from
 * settings lines read by playbackLinesFrom, and counts each refused line in a problem list. Plans
 * are compared through a flat text form, so one string per case covers every field.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/options.h"
#include "app/playback_options.h"
#include "settings/playback_lines.h"

using namespace korvane::app;

namespace {

// Joins the arguments with a trailing space; used only in failure messages.
std::string joined(const std::vector<std::string>& args)
{
    std::string out;
    for (const auto& a : args)
        out += a + " ";
    return out;
}

// The plan written out flat: "recorded x10 loop 1000-2000 retime".
std::string described(const korvane::PlaybackPlan& p)
{
    std::string out = p.recordedPace ? "recorded" : "interval";
    // The rate goes through std::to_string, which writes six decimals, and its trailing zeros are
    // cut: 10 gives "10.000000" and then "10.", which is why whole rates read "x1." while 0.1
    // reads "x0.1".
    if (p.asFastAsTaken)
        out += " max";
    else
        out += " x" + std::to_string(p.rate).substr(0, std::to_string(p.rate).find_last_not_of('0') + 1);
    if (p.loop)
        out += " loop";
    // Either bound may be missing, which leaves its side of the dash empty. Bounds are
    // milliseconds of the day, so 23:59:59 is 86399 × 1000 = 86399000.
    if (p.fromMsOfDay || p.toMsOfDay)
        out += " " + (p.fromMsOfDay ? std::to_string(*p.fromMsOfDay) : std::string()) + "-"
            + (p.toMsOfDay ? std::to_string(*p.toMsOfDay) : std::string());
    if (p.retime)
        out += " retime";
    return out;
}

TEST(PlaybackOptions, ReadIntoThePlan)
{
    // Both "--opt value" and "--opt=value" are read. 08:14:20 is (8 × 3600 + 14 × 60 + 20) × 1000
    // = 29660000 ms, equal bounds are accepted, and --count leaves the described fields unchanged.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        { { "--file", "a.nmea" }, "interval x1." },
        { { "--file", "a.nmea", "--pace", "recorded" }, "recorded x1." },
        { { "--file=a.nmea", "--pace=recorded", "--rate=10" }, "recorded x10." },
        { { "--file", "a.nmea", "--pace", "recorded", "--rate", "0.1" }, "recorded x0.1" },
        { { "--file", "a.nmea", "--pace", "recorded", "--rate", "1000" }, "recorded x1000." },
        { { "--file", "a.nmea", "--pace", "recorded", "--rate", "max" }, "recorded max" },
        { { "--file", "a.nmea", "--pace", "interval", "--loop" }, "interval x1. loop" },
        { { "--file", "a.nmea", "--from", "08:14:20", "--to", "08:14:20" }, "interval x1. 29660000-29660000" },
        { { "--file", "a.nmea", "--to", "23:59:59" }, "interval x1. -86399000" },
        { { "--file", "a.nmea", "--retime", "--loop", "--count", "5" }, "interval x1. loop retime" },
    };
    for (const auto& [args, plan] : cases) {
        auto result = parseOptions(args);
        // ASSERT rather than EXPECT, so std::get below is never reached on an OptionError.
        ASSERT_TRUE(std::holds_alternative<Options>(result)) << joined(args);
        EXPECT_EQ(described(playbackPlanFrom(std::get<Options>(result))), plan) << joined(args);
    }
    EXPECT_FALSE(playbackPlanFrom(std::get<Options>(parseOptions({ "--file", "a.nmea" }))).changesPlayback())
        << "the default playback stays the transmission's own";
}

TEST(PlaybackOptions, BadValuesAreRefusedNamingTheOption)
{
    // The cases accept rates of 0.1 and 1000 but refuse 0.09 and 1001. Hours need two digits, and
    // a --to earlier than --from is blamed on --to. --loop takes no value, and --loop, --retime
    // and a headless recorded pace are refused without a file.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        { { "--file", "a", "--rate", "0" }, "--rate" },
        { { "--file", "a", "--rate", "fast" }, "--rate" },
        { { "--file", "a", "--rate", "0.09" }, "--rate" },
        { { "--file", "a", "--rate", "1001" }, "--rate" },
        { { "--file", "a", "--rate", "nan" }, "--rate" },
        { { "--file", "a", "--from", "25:00:00" }, "--from" },
        { { "--file", "a", "--from", "8:14:20" }, "--from" },
        { { "--file", "a", "--to", "08:60:00" }, "--to" },
        { { "--file", "a", "--from", "08:14:21", "--to", "08:14:20" }, "--to" },
        { { "--file", "a", "--pace", "fast" }, "--pace" },
        { { "--loop" }, "--loop" },
        { { "--retime" }, "--retime" },
        { { "--headless", "--pace", "recorded" }, "--pace recorded" },
        { { "--file", "a", "--loop=1" }, "--loop" },
    };
    for (const auto& [args, named] : cases) {
        auto result = parseOptions(args);
        ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << joined(args);
        EXPECT_NE(std::get<OptionError>(result).message.find(named), std::string::npos)
            << joined(args) << "-> " << std::get<OptionError>(result).message;
    }
    // An interval pace needs no file: it is what a simulation does anyway.
    EXPECT_TRUE(std::holds_alternative<Options>(parseOptions({ "--pace", "interval" })));
}

TEST(PlaybackOptions, SettingsLinesFillWhatTheCommandLineLeftOpen)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
        const char* plan;
        std::size_t problems;
    };
    // Case one reads a To value that ends in \r and ignores a Port line without a problem. Case
    // two keeps each command-line value and takes only To from the lines. Case three counts three
    // bad lines while Pace=recorded still applies. Case four keeps From and drops a To that comes
    // before it. Case five lets a later Rate line with a trailing space replace an earlier one,
    // and ignores RateX and a # line.
    const Case cases[] = {
        { {}, { "Port=1", "Pace=recorded", "Rate=2.5", "Loop=1", "From=08:00:00", "To=09:00:00\r", "Retime=yes" },
            "recorded x2.5 loop 28800000-32400000 retime", 0 },
        { { "--pace", "interval", "--rate", "4", "--from", "08:30:00" },
            { "Pace=recorded", "Rate=2", "From=08:00:00", "To=09:00:00" }, "interval x4. 30600000-32400000", 0 },
        { {}, { "Rate=fast", "Loop=maybe", "From=8", "Pace=recorded" }, "recorded x1.", 3 },
        { {}, { "From=10:00:00", "To=09:00:00" }, "interval x1. 36000000-", 1 },
        { {}, { "Rate=1", "Rate=max ", "RateX=3", "# Rate=9" }, "interval max", 0 },
        { {}, { "Loop=0", "Retime=off" }, "interval x1.", 0 },
    };
    for (const auto& c : cases) {
        auto result = parseOptions(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(result)) << joined(c.args);
        Options options = std::get<Options>(result);
        std::vector<std::string> problems;
        addPlaybackLines(options, korvane::playbackLinesFrom(c.lines), problems);
        EXPECT_EQ(described(playbackPlanFrom(options)), c.plan) << joined(c.lines);
        EXPECT_EQ(problems.size(), c.problems) << joined(c.lines);
    }
}

TEST(PlaybackOptions, WaitingForTheConsumerComesFromTheCommandLineOrTheSettingsLine)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
        bool waits;
        std::size_t problems;
    };
    // A WaitForConsumer value that cannot be read counts as a problem and leaves waiting off.
    const Case cases[] = {
        { {}, { "WaitForConsumer=1" }, true, 0 },
        { {}, { "WaitForConsumer=0" }, false, 0 },
        { { "--wait-for-consumer" }, { "WaitForConsumer=0" }, true, 0 }, // the command line wins
        { {}, { "WaitForConsumer=soon" }, false, 1 },
        { {}, {}, false, 0 },
    };
    for (const auto& c : cases) {
        auto result = parseOptions(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(result)) << joined(c.args);
        Options options = std::get<Options>(result);
        std::vector<std::string> problems;
        addPlaybackLines(options, korvane::playbackLinesFrom(c.lines), problems);
        EXPECT_EQ(options.waitForConsumer, c.waits) << joined(c.args) << " / " << joined(c.lines);
        EXPECT_EQ(problems.size(), c.problems) << joined(c.lines);
    }
}

} // namespace
