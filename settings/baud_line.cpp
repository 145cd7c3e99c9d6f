/*
 * Reads the "Baud=" lines in order. A value counts only if from_chars reads the whole of it as a
 * number and platform::isLineSpeed accepts that number.
 */
#include "settings/baud_line.h"

#include <charconv>

#include "platform/line_rate.h"
#include "settings/keyed_lines.h"

namespace korvane {

BaudLine baudLineFrom(const std::vector<std::string>& lines)
{
    BaudLine found;
    for (const auto& line : lines) {
        const auto value_found = valueAfterKey(line, "Baud=");
        if (!value_found)
            continue;
        const std::string& value = *value_found;
        long baud = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), baud);
        // A good value clears an earlier invalid one and a bad one clears an earlier speed, so
        // only the last Baud= line shows in either field. An empty value fails from_chars and is
        // kept as invalid text, where readKeyedLines would skip it.
        if (ec == std::errc() && end == value.data() + value.size() && platform::isLineSpeed(baud)) {
            found.baud = static_cast<int>(baud);
            found.invalid.reset();
        } else {
            found.baud.reset();
            found.invalid = value;
        }
    }
    return found;
}

} // namespace korvane
