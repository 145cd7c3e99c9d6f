/*
 * Keeps field text4 and bar vScroll4 as inverses of each other, with the bar set to 16 minus the
 * number: text "3" moves the bar to 13, and bar 13 writes "3". portNumberFromEntry separately
 * accepts a space-trimmed entry of one or two digits from 1 to 15.
 */
#include "window/port_pair.h"

#include "nmea/text_rules.h"
#include "window/window_state.h"

namespace korvane {

void portPairTextChanged(WindowState& state)
{
    auto value = nmea::roundHalfEven16(16 - nmea::leadingNumber(state.text4.get()));
    if (value)
        state.vScroll4.set(*value);  // out of range: the bar keeps its place
}

void portPairScrollChanged(WindowState& state)
{
    state.text4.set(nmea::strNumberTrimmed(16 - state.vScroll4.value()));
}

// For example, " 07 " gives 7, while "16", "+1" and an all-space entry give no value.
std::optional<int> portNumberFromEntry(std::string_view entry)
{
    auto first = entry.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    auto last = entry.find_last_not_of(' ');
    entry = entry.substr(first, last - first + 1);
    if (entry.empty() || entry.size() > 2)
        return std::nullopt;
    int n = 0;
    for (char c : entry) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 15)
        return std::nullopt;
    return n;
}

} // namespace korvane
