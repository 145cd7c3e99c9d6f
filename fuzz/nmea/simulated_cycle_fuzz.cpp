// Simulated cycles from any window state and any text in the position fields,
// each sentence sent as the transmission does (checksum, then evaluation):
// what goes on the line is always a clean sentence, and the evaluation always
// leaves position fields the next cycle can read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/checksum.h"
#include "fuzz/nmea/fuzzed_scroll_bars.h"
#include "nmea/auswerten.h"
#include "nmea/dead_reckoning.h"
#include "nmea/simulated_cycle.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "state/window_state.h"

namespace {

void require(bool ok, const char* promise, std::string_view about)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s: \"%.*s\"\n", promise, static_cast<int>(about.size()), about.data());
        std::abort();
    }
}

std::vector<std::string_view> fieldsOf(std::string_view sentence)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = sentence.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(sentence.substr(start, comma - start));
    fields.push_back(sentence.substr(start));
    return fields;
}

bool isCoordinate(std::string_view field)
{
    if (field.empty() || field.find_first_not_of("0123456789.") != std::string_view::npos)
        return false;
    return field.find('.') == field.rfind('.') && field.find_first_of("0123456789") != std::string_view::npos;
}

void checkLine(const std::string& line, std::string_view type)
{
    require(line.substr(0, 6) == std::string("$GP") + std::string(type), "the sentences come in their order", line);
    for (char c : line)
        require(c >= 0x20 && c <= 0x7e, "only printable ASCII goes on the line", line);
    const auto star = line.rfind('*');
    require(star == line.size() - 3 && korvane::text::withChecksum(line.substr(0, star)) == line,
        "every sentence carries its checksum", line);
    if (type == "GGA" || type == "RMC") {
        const auto f = fieldsOf(std::string_view(line).substr(0, star));
        const std::size_t lat = type == "GGA" ? 2 : 3;
        require(f.size() > lat + 3, "the position fields are there", line);
        require(isCoordinate(f[lat]) && (f[lat + 1] == "N" || f[lat + 1] == "S"), "a clean latitude", line);
        require(isCoordinate(f[lat + 2]) && (f[lat + 3] == "E" || f[lat + 3] == "W"), "a clean longitude", line);
    }
}

} // namespace

// Bytes 0-5: VScroll2, HScroll2, VScroll3, HScroll1 (two bytes), VScroll1;
// 6-8: the clock's second, minute and hour; 9: cycles (1 to 3) and whether a
// GGA was built before; 10-17: the random numbers. The rest, split at the
// first newline, is the text of Text2 and Text3.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
    korvane::WindowState state;
    setScrollBarsFromBytes(state, data, size);
    state.vScroll1.set(byte(5) % 251);
    state.simulating = true;
    korvane::platform::FakeClock clock({ 2024, 2, 29, static_cast<int>(byte(8) % 24), static_cast<int>(byte(7) % 60),
        static_cast<int>(byte(6) % 60) });
    clock.secondsPerReading = 1;
    const int cycles = static_cast<int>(byte(9) % 3) + 1;
    if (byte(9) & 4)
        state.lastGgaTime = "235959";
    std::vector<float> randoms;
    for (std::size_t i = 10; i < 18; ++i)
        randoms.push_back(static_cast<float>(byte(i)) / 256.0f);
    korvane::platform::ScriptedRandomSource random(randoms);

    const std::string_view fields
        = size > 18 ? std::string_view(reinterpret_cast<const char*>(data) + 18, size - 18) : std::string_view();
    const auto newline = fields.find('\n');
    state.text2.set(std::string(fields.substr(0, newline)));
    state.text3.set(newline == std::string_view::npos ? std::string() : std::string(fields.substr(newline + 1)));

    static constexpr std::string_view order[] = { "VTG", "GGA", "RMC", "GSV", "GSA" };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        std::size_t sent = 0;
        korvane::nmea::simulatedCycle(state, clock, random, [&] {
            state.currentSentence = korvane::text::withChecksum(state.currentSentence);
            require(sent < 5, "five sentences a cycle", state.currentSentence);
            checkLine(state.currentSentence, order[sent++]);
            korvane::nmea::auswerten(state);
        });
        require(sent == 5, "five sentences a cycle", state.currentSentence);
        require(korvane::nmea::readableLatitude(state.text2.get()), "the next cycle can read Text2", state.text2.get());
        require(
            korvane::nmea::readableLongitude(state.text3.get()), "the next cycle can read Text3", state.text3.get());
    }
    return 0;
}
