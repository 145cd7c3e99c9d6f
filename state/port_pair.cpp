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
    // Read as the spin arrows read it, so that the field, its arrows and the
    // port opened always agree: "3a" and "3," name port 3, "2.5" port 2.
    auto rounded = text::roundHalfEven16(text::leadingNumber(entry));
    if (!rounded || *rounded < 1 || *rounded > 15)
        return std::nullopt;
    return *rounded;
}

} // namespace korvane
