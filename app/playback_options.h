#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "settings/playback_lines.h"
#include "transmission/playback_plan.h"

namespace korvane::app {

// The words of the playback options, the same on the command line and in
// Korvane.ini. Nothing when the text does not fit.
std::optional<bool> recordedPaceFrom(const std::string& text); // "recorded" / "interval"
// A factor from 0.1 to 1000, or "max": nothing between 0 and that (0.0).
std::optional<double> rateFrom(const std::string& text);
// "hh:mm:ss", UTC as recorded: milliseconds of the day.
std::optional<long long> timeOfDayFrom(const std::string& text);
// "1", "yes", "true", "on" and "0", "no", "false", "off".
std::optional<bool> switchFrom(const std::string& text);

// Fills what the command line left open from Korvane.ini's playback lines
// (the window's). A line that does not fit is left out, and `problems` gets
// a sentence about it.
void addPlaybackLines(Options& options, const PlaybackLines& lines, std::vector<std::string>& problems);

// How the options say a recording is played.
PlaybackPlan playbackPlanFrom(const Options& options);

} // namespace korvane::app
