/*
 * Reads the playback words shared by the command line and Korvane.ini, and merges the settings
 * file's playback lines under the command line's options. It then turns the result into a
 * PlaybackPlan. Each reader returns nothing for text that does not fit, and addPlaybackLines turns
 * that into a sentence in problems.
 */
#include "app/playback_options.h"

#include <charconv>
#include <cmath>

namespace korvane::app {

std::optional<bool> recordedPaceFrom(const std::string& text)
{
    if (text == "recorded")
        return true;
    if (text == "interval")
        return false;
    return std::nullopt;
}

std::optional<double> rateFrom(const std::string& text)
{
    // "max" is kept as 0.0, a value the range check below refuses for typed text, so it cannot be
    // mistaken for a factor.
    if (text == "max")
        return 0.0;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one finite number, so "2.5x" and "" fail; "0.05" passes here and
    // fails the range check below.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    if (value < 0.1 || value > 1000)
        return std::nullopt;
    return value;
}

std::optional<long long> timeOfDayFrom(const std::string& text)
{
    auto two = [&](std::size_t at) -> int {
        const char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    // Example: "12:35:19" gives (12*60+35)*60+19 = 45319 s, that is 45319000 ms.
    return ((h * 60LL + m) * 60 + s) * 1000;
}

std::optional<bool> switchFrom(const std::string& text)
{
    if (text == "1" || text == "yes" || text == "true" || text == "on")
        return true;
    if (text == "0" || text == "no" || text == "false" || text == "off")
        return false;
    return std::nullopt;
}

void addPlaybackLines(Options& options, const PlaybackLines& lines, std::vector<std::string>& problems)
{
    // take reads one present line with the given reader and derives its result type from the
    // reader's optional. When the line does not fit, it records "Key=value is left out: expected".
    auto take = [&problems](const std::optional<std::string>& line, const char* key, auto read, const char* expected) {
        using Value = typename decltype(read(std::string()))::value_type;
        if (!line)
            return std::optional<Value>();
        auto value = read(*line);
        if (!value)
            problems.push_back(std::string(key) + "=" + *line + " is left out: " + expected);
        return value;
    };
    const auto pace = take(lines.pace, "Pace", recordedPaceFrom, "recorded or interval");
    const auto rate = take(lines.rate, "Rate", rateFrom, "a factor from 0.1 to 1000, or max");
    const auto loop = take(lines.loop, "Loop", switchFrom, "1 or 0");
    const auto from = take(lines.from, "From", timeOfDayFrom, "hh:mm:ss");
    const auto to = take(lines.to, "To", timeOfDayFrom, "hh:mm:ss");
    const auto retime = take(lines.retime, "Retime", switchFrom, "1 or 0");
    const auto wait = take(lines.waitForConsumer, "WaitForConsumer", switchFrom, "1 or 0");
    // A switch the command line turned on stays on. A line can only turn a switch on, since "0"
    // keeps it false.
    if (!options.waitForConsumer && wait)
        options.waitForConsumer = *wait;
    if (!options.recordedPace)
        options.recordedPace = pace;
    if (!options.rate)
        options.rate = rate;
    if (!options.loop && loop)
        options.loop = *loop;
    if (!options.retime && retime)
        options.retime = *retime;
    if (!options.from)
        options.from = from;
    // To is checked against the From in force, whether that came from the command line or from the
    // line above. A To before it is dropped with a problem, not swapped.
    if (!options.to) {
        if (to && options.from && *to < *options.from)
            problems.push_back("To=" + *lines.to + " is left out: it is before the start of the range");
        else
            options.to = to;
    }
}

PlaybackPlan playbackPlanFrom(const Options& options)
{
    PlaybackPlan plan;
    plan.recordedPace = options.recordedPace.value_or(false);
    const double rate = options.rate.value_or(1.0);
    // A rate of 0.0 stands for "max": the recording is played as fast as it is taken, with the
    // factor left at 1.
    plan.asFastAsTaken = rate == 0.0;
    plan.rate = plan.asFastAsTaken ? 1.0 : rate;
    plan.loop = options.loop;
    plan.retime = options.retime;
    plan.fromMsOfDay = options.from;
    plan.toMsOfDay = options.to;
    return plan;
}

} // namespace korvane::app
