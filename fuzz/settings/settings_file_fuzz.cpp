// Any bytes as Korvane.ini, repeated to any size: reading and rewriting it
// must never crash, must cost no more than the read limit allows, and must
// keep exactly the port-device and output lines found in what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_settings_store.h"
#include "settings/output_lines.h"
#include "settings/port_devices.h"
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

    auto kept = [](const std::string& l) {
        return !korvane::portDevicesFromLines({ l }).empty() || korvane::isOutputLine(l);
    };
    const auto before = std::count_if(lines.begin(), lines.end(), kept);
    require(korvane::writeSettings(store, state, placement).ok, "the fake store takes every write");
    const std::string& written = *store.content;
    // A kept line may gain a byte (a lone CR or LF becomes CR LF); the
    // shortest kept line, "TCP=x", takes 6 bytes read and 7 written (the
    // last one, without a line end, two more).
    require(written.size() <= SettingsStore::kMaxBytes * 7 / 6 + 5 * 80 + 2,
        "what is written back is bounded by what was read");
    require(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0, "the file ends with CR LF");

    auto after = korvane::splitSettingsLines({ written, false });
    require(after.size() >= 5 && after[0].rfind("Port=", 0) == 0 && after[4].rfind("WinY=", 0) == 0,
        "the five settings come first");
    require(static_cast<long>(after.size() - 5) == before, "exactly the port-device and output lines read are kept");
    for (std::size_t i = 5; i < after.size(); ++i)
        require(kept(after[i]), "only port-device and output lines follow the five");
    return 0;
}
