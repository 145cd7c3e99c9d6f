#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// The value of a settings line "KEY=value" when `line` starts with `key`
// (the "=" included), without the blanks and CR a hand-edited file may leave
// at its end; nothing for another line.
std::optional<std::string> valueAfterKey(const std::string& line, std::string_view key);

// For each key ("Dialect=" ...), the value of its last line that has one; a
// key whose lines are all empty leaves its target as it was.
void readKeyedLines(const std::vector<std::string>& lines,
    const std::vector<std::pair<std::string_view, std::optional<std::string>*>>& keys);

} // namespace korvane
