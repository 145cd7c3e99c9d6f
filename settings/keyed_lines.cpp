/*
 * Reads "KEY=value" lines. valueAfterKey strips one line's value, and readKeyedLines writes the
 * values of several keys into optionals owned by the caller, each later line overwriting an
 * earlier one.
 */
#include "settings/keyed_lines.h"

namespace korvane {

std::optional<std::string> valueAfterKey(const std::string& line, std::string_view key)
{
    // rfind starting at position 0 matches only at the start of the line, so "XBaud=1" does not
    // match "Baud=".
    if (line.rfind(key, 0) != 0)
        return std::nullopt;
    std::string value = line.substr(key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
        value.pop_back();
    return value;
}

void readKeyedLines(const std::vector<std::string>& lines,
    const std::vector<std::pair<std::string_view, std::optional<std::string>*>>& keys)
{
    for (const auto& line : lines) {
        for (const auto& [key, target] : keys) {
            auto value = valueAfterKey(line, key);
            // An empty value is skipped: "Talker=GN" followed by "Talker=" leaves GN.
            if (value && !value->empty())
                *target = std::move(*value);
        }
    }
}

} // namespace korvane
