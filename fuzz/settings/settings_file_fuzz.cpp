// Any bytes as Korvane.ini, repeated to any size: reading and rewriting it
// must never crash, must cost no more than the read limit allows, and must
// keep exactly the port-device and output lines found in what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fake/fake_settings_store.h"
#include "settings/settings_file.h"
#include "settings/settings_lines.h"
#include "state/window_state.h"

namespace {

void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

using korvane::platform::SettingsStore;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how often the rest repeats, so that files beyond
    // the read limit are tried too.
    const std::size_t repeats = 1 + data[0] % 8 * 2000;
    const std::string unit(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string file;
    for (std::size_t i = 0; i < repeats && file.size() <= 2 * SettingsStore::kMaxBytes; ++i)
        file += unit;

    korvane::platform::FakeSettingsStore store;
    store.content = file;
    korvane::WindowState state;
    korvane::WindowPlacement placement { 1, 2, 3, 4 };
    korvane::readSettings(store, state, placement);

    // Every line handed out lies within what was read and has no line end.
    auto read = store.read();
    auto lines = korvane::splitSettingsLines(*read);
    std::size_t total = 0;
    for (const auto& line : lines) {
        require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
        total += line.size();
    }
    require(total <= SettingsStore::kMaxBytes, "lines come only from what was read");

    const char* const keys[] = { "Port=", "TopX=", "TopY=", "WinX=", "WinY=" };
    auto setting = [&keys](const std::string& l) {
        return std::any_of(std::begin(keys), std::end(keys), [&l](const char* key) { return l.rfind(key, 0) == 0; });
    };
    std::vector<std::string> others;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(others), [&](const auto& l) { return !setting(l); });
    require(korvane::writeSettings(store, state, placement).ok, "the fake store takes every write");
    const std::string& written = *store.content;
    // A line may gain a byte (a lone CR or LF becomes CR LF): an empty line
    // read as one byte is written as two.
    require(written.size() <= SettingsStore::kMaxBytes * 2 + 5 * 80 + 2,
        "what is written back is bounded by what was read");
    require(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0, "the file ends with CR LF");

    auto after = korvane::splitSettingsLines({ written, false });
    for (const char* key : keys) {
        require(std::count_if(after.begin(), after.end(), [key](const auto& l) { return l.rfind(key, 0) == 0; }) == 1,
            "each of the five settings is written once");
    }
    std::vector<std::string> othersAfter;
    std::copy_if(
        after.begin(), after.end(), std::back_inserter(othersAfter), [&](const auto& l) { return !setting(l); });
    require(othersAfter == others, "every other line read is kept, in its order");
    return 0;
}
