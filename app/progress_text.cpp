/*
 * Builds the text of the progress line. It also pulls the recorded UTC time of day out of NMEA
 * sentences by splitting each sentence into comma fields before its checksum.
 */
#include "app/progress_text.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace korvane::app {
namespace {

std::vector<std::string_view> fieldsOf(std::string_view sentence)
{
    // Everything from '*' on is the checksum and is cut off first, so it never joins the last
    // field.
    if (const auto star = sentence.find('*'); star != std::string_view::npos)
        sentence = sentence.substr(0, star);
    std::vector<std::string_view> fields;
    // A sentence without commas still yields one field, so fields[0] always exists.
    for (;;) {
        const auto comma = sentence.find(',');
        fields.push_back(sentence.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        sentence.remove_prefix(comma + 1);
    }
}

// Assumes both characters are digits; recordedTime checks them before calling this.
int twoDigits(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

std::string durationText(double seconds)
{
    // Rounded up and never negative: 125.2 s gives 126, shown as "2 min 6 s", and 3725 s gives "1
    // h 02 min".
    const long whole = static_cast<long>(std::ceil(std::max(0.0, seconds)));
    const long h = whole / 3600;
    const long min = whole / 60 % 60;
    const long s = whole % 60;
    if (h > 0)
        return std::to_string(h) + " h " + (min < 10 ? "0" : "") + std::to_string(min) + " min";
    if (min > 0)
        return std::to_string(min) + " min " + std::to_string(s) + " s";
    return std::to_string(s) + " s";
}

std::string progressText(const ProgressFigures& figures)
{
    std::string text = "line " + std::to_string(figures.sent);
    if (figures.total && *figures.total > 0) {
        // The percent is an integer, capped at 100 when the count runs past the total: 1234 of
        // 5000 gives 24%.
        const long percent = std::min(100L, figures.sent * 100 / *figures.total);
        text += " of " + std::to_string(*figures.total) + " (" + std::to_string(percent) + "%)";
    }
    if (!figures.recorded.empty())
        text += ", recorded " + figures.recorded;
    if (figures.secondsLeft)
        text += ", " + durationText(*figures.secondsLeft) + " left";
    return text;
}

std::optional<std::string> recordedTime(std::string_view sentence)
{
    // Needs a leading '$' and rejects proprietary 'P' sentences. The address must be six
    // characters, such as "$GPGGA", whose last three name the kind.
    if (sentence.size() < 7 || sentence[0] != '$' || sentence[1] == 'P')
        return std::nullopt;
    const auto fields = fieldsOf(sentence);
    const std::string_view address = fields[0];
    if (address.size() != 6)
        return std::nullopt;
    const std::string_view kind = address.substr(3);
    std::size_t at = 0;
    if (kind == "GGA" || kind == "RMC" || kind == "GNS" || kind == "ZDA")
        at = 1;
    else if (kind == "GLL")
        at = 5;
    else
        return std::nullopt;
    if (fields.size() <= at)
        return std::nullopt;
    const std::string_view time = fields[at];
    // hhmmss, perhaps with a fraction after it.
    if (time.size() < 6 || (time.size() > 6 && time[6] != '.'))
        return std::nullopt;
    // Position 6 is the decimal point, so "123519.00" passes while every other character must be a
    // digit; seconds may reach 60.
    for (std::size_t i = 0; i < time.size(); ++i)
        if (i != 6 && !std::isdigit(static_cast<unsigned char>(time[i])))
            return std::nullopt;
    if (twoDigits(time, 0) > 23 || twoDigits(time, 2) > 59 || twoDigits(time, 4) > 60)
        return std::nullopt;
    return std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":" + std::string(time.substr(4, 2));
}

} // namespace korvane::app
