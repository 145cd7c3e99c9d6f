#include "state/port_pair.h"

#include "base/text_rules.h"
#include "state/control_scales.h"
#include "state/window_state.h"

namespace korvane {

void portPairTextChanged(WindowState& state)
{
    auto value = text::roundHalfEven16(scales::barFromPort(text::leadingNumber(state.text4.get())));
    if (value)
        state.vScroll4.set(*value); // out of range: the bar keeps its place
}

void portPairScrollChanged(WindowState& state)
{
    state.text4.set(text::strNumberTrimmed(scales::portFromBar(state.vScroll4.value())));
}

std::optional<int> portNumberFromEntry(std::string_view entry)
{
    auto first = entry.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    entry = entry.substr(first, entry.find_last_not_of(' ') - first + 1);
    // The whole entry must be a number, as the spin arrows read it ("3",
    // "+3", "03", "3.0"), and a whole one: "3a" or "2.5" name no port.
    if (entry.front() == '+')
        entry.remove_prefix(1);
    auto point = entry.find('.');
    std::string_view digits = entry.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : entry.substr(point + 1);
    if (digits.empty() || digits.size() > 9 || fraction.find_first_not_of('0') != std::string_view::npos)
        return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 15)
        return std::nullopt;
    return n;
}

} // namespace korvane
