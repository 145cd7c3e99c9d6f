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

// The port named by a port entry: only a whole number from 1 to 15 is a
// port ("3", "+3", "03", "3.0"; blanks around it allowed).
std::optional<int> portNumberFromEntry(std::string_view entry);

} // namespace korvane
