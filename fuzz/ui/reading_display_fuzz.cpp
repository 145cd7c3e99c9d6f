// Any bytes as the sentence, on any window state: reading it and showing the
// reading must never crash, never throw, and keep the promises the window
// relies on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/ui/fuzzed_scroll_bars.h"
#include "nmea/sentence_reading.h"
#include "state/window_state.h"
#include "ui/initial_captions.h"
#include "ui/reading_display.h"

namespace {

void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The type in characters 4 to 6 after a two-letter talker, or "". A "$P"
// sentence is a maker's own, never a talker's.
std::string_view evaluatedType(std::string_view s)
{
    if (s.size() < 6 || s[1] == 'P' || s[1] < 'A' || s[1] > 'Z' || s[2] < 'A' || s[2] > 'Z')
        return "";
    std::string_view type = s.substr(3, 3);
    return type == "GGA" || type == "VTG" || type == "RMC" ? type : "";
}

} // namespace

// The first six bytes choose the window state: the four bars the evaluation
// moves, and the flags `simulating` and `vtgSeen`. The rest is the sentence.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
    korvane::WindowState state;
    korvane::showInitialCaptions(state);
    setScrollBarsFromBytes(state, data, size);
    state.simulating = byte(5) & 1;
    state.vtgSeen = byte(5) & 2;
    const std::string sentence = size > 6 ? std::string(reinterpret_cast<const char*>(data) + 6, size - 6) : "";

    const int vScroll2 = state.vScroll2.value();
    const int hScroll2 = state.hScroll2.value();
    const int vScroll3 = state.vScroll3.value();
    const bool vtgSeen = state.vtgSeen;
    int changes = 0;
    state.subscribe([&changes](korvane::Control) { ++changes; });

    const korvane::nmea::Reading reading = korvane::nmea::parse(sentence);
    korvane::showReading(reading, state);

    const std::string_view type = evaluatedType(sentence);
    using Kind = korvane::nmea::SentenceKind;
    require((reading.kind == Kind::Gga) == (type == "GGA") && (reading.kind == Kind::Vtg) == (type == "VTG")
            && (reading.kind == Kind::Rmc) == (type == "RMC"),
        "the reading is of the sentence's type");
    require(reading.position.has_value() == (type == "GGA" || type == "RMC"), "GGA and RMC carry a position");
    require(reading.fix.has_value() == (type == "GGA"), "only a GGA carries a fix");
    require(reading.motion.has_value() == (type == "VTG" || type == "RMC"), "VTG and RMC carry a motion");
    if (type.empty())
        require(changes == 0, "a line of another kind changes nothing");
    require(state.vtgSeen == (vtgSeen || type == "VTG"), "only a VTG sets vtgSeen, nothing clears it");
    if (state.simulating) {
        require(state.vScroll2.value() == vScroll2, "simulating leaves VScroll2");
        require(state.hScroll2.value() == hScroll2, "simulating leaves HScroll2");
        require(state.vScroll3.value() == vScroll3, "simulating leaves VScroll3");
    }
    const std::string& caption = state.caption.get();
    require(caption == "lumatrek - Korvane" || caption == "Korvane - GPS is Active"
            || caption == "Korvane - D-GPS is Active" || caption == "Korvane - GPS is not Ready",
        "the caption is a fix status");
    require(type == "GGA" || caption == "lumatrek - Korvane", "only a GGA sets the caption");
    require(endsWith(state.label2.get(), " km/h"), "Label2 shows km/h");
    require(state.label3.get() == "- Sat" || endsWith(state.label3.get(), " - Sat"), "Label3 shows satellites");
    require(startsWith(state.label4.get(), "Richtung:"), "Label4 shows a course");
    return 0;
}
