#pragma once

#include <optional>
#include <string_view>

namespace korvane {

class WindowState;

// The port field (Text4) and its spin arrows (VScroll4): port = 16 - value,
// so the upper arrow raises the port number.

// Text4 changed: VScroll4 = round-half-even(16 - number(Text4)). Outside the
// bar's range the bar stays where it is.
void portPairTextChanged(WindowState& state);
// VScroll4 changed: Text4 = 16 - value, as a number without a leading blank.
void portPairScrollChanged(WindowState& state);

// The port named by a port entry: its leading number rounded half to even
// ("3a" -> 3, "2.5" -> 2, "3.5" -> 4); nothing when that is not 1 to 15
// ("", "abc", "0", "16"), which takes the port error path.
std::optional<int> portNumberFromEntry(std::string_view entry);

} // namespace korvane
