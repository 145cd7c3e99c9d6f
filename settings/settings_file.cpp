/*
 * Reads and writes the window's five settings in the settings file and keeps a restored window
 * within reach. readSettings fills the port text and a placement from keyed lines.
 * loadWindowSettings starts from a centred placement, keeps only the position it read, and
 * recentres when too little of the title bar would show on any available screen. settingsLines
 * rewrites the five settings in place among the file's other lines. writeSettings builds those
 * lines inside the store's update, from the content that update passes in.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/text_rules.h"
#include "settings/settings_lines.h"
#include "state/window_state.h"

namespace korvane {
namespace {

// The title bar is taken as the frame's top 20 pixels; the user can drag the
// window when 40 × 10 pixels of it show on a screen.
constexpr double titleBarHeight = 20 * twipsPerPixel;
constexpr double reachableWidth = 40 * twipsPerPixel;
constexpr double reachableHeight = 10 * twipsPerPixel;

// Every setting key is five characters including its "=", so the first five characters identify
// it. A shorter line yields itself and matches no key.
std::string_view keyOf(std::string_view line)
{
    return line.substr(0, std::min<std::size_t>(5, line.size()));
}

// The number in `length` characters after the five-character key.
double valueAfterKey(const std::string& line, long length)
{
    return text::leadingNumber(text::mid(line, 6, length).value_or(""));
}

// Place and size are single precision: a value beyond it overflows.
std::optional<float> twipsValue(const std::string& line)
{
    double value = valueAfterKey(line, 6);
    // An infinite, NaN or float-overflowing value gives nothing, and that ends readSettings early.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(value);
}

double overlap(double a, double aLength, double b, double bLength)
{
    // The length of the stretch two intervals share, negative when they lie apart. For example,
    // [0, 100) and [80, 200) overlap by 20.
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}

// The five settings, in the order a new file lists them.
constexpr std::array<std::string_view, 5> settingKeys { "Port=", "TopX=", "TopY=", "WinX=", "WinY=" };

std::optional<std::size_t> settingIndex(std::string_view line)
{
    // The position in settingKeys, which also indexes the values and the written flags in
    // settingsLines.
    const auto found = std::find(settingKeys.begin(), settingKeys.end(), keyOf(line));
    if (found == settingKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - settingKeys.begin());
}

} // namespace

WindowPlacement centredPlacement(float width, float height, const TwipsRect& screen)
{
    WindowPlacement p;
    p.width = width;
    p.height = height;
    // Centres even a window larger than the screen: a 1200-wide window on a 1000-wide screen at 0
    // gets left = -100.
    p.left = static_cast<float>(screen.left + (screen.width - width) / 2);
    p.top = static_cast<float>(screen.top + (screen.height - height) / 2);
    return p;
}

bool titleBarOnScreen(const WindowPlacement& placement, const std::vector<TwipsRect>& available)
{
    // A window narrower than the reach needs its whole width to show.
    double needWidth = std::min<double>(reachableWidth, placement.width);
    for (const auto& screen : available) {
        double w = overlap(placement.left, placement.width, screen.left, screen.width);
        // Vertically only the title bar counts. With its top 15 pixels above the screen, 5 of the
        // 20 title-bar pixels show, fewer than the 10 needed.
        double h = overlap(placement.top, titleBarHeight, screen.top, screen.height);
        if (w >= needWidth && h >= reachableHeight)
            return true;
    }
    return false;
}

SettingsRead readSettings(platform::SettingsStore& store, WindowState& state, WindowPlacement& placement)
{
    auto content = store.read();
    // With no file, state and placement are left untouched.
    if (!content)
        return SettingsRead::NoFile;
    for (const auto& line : splitSettingsLines(*content)) {
        auto key = keyOf(line);
        if (key == "Port=") {
            // Only two characters of the port value are read, and the number is turned back into
            // text without a range check.
            state.text4.set(text::strNumberTrimmed(valueAfterKey(line, 2)));
            continue;
        }
        float* target = key == "TopX=" ? &placement.left
            : key == "TopY="           ? &placement.top
            : key == "WinX="           ? &placement.width
            : key == "WinY="           ? &placement.height
                                       : nullptr;
        // Lines of other keys pass. Each recognised line is applied in order, so a repeat
        // overrides an earlier one.
        if (!target)
            continue;
        auto value = twipsValue(line);
        bool isSize = target == &placement.width || target == &placement.height;
        // A bad position or a size of zero or less stops reading at once; the values already
        // applied stay.
        if (!value || (isSize && *value <= 0))
            return SettingsRead::EndedEarly;
        *target = *value;
    }
    return SettingsRead::Complete;
}

WindowLoad loadWindowSettings(
    platform::SettingsStore& store, WindowState& state, float width, float height, const ScreenLayout& screens)
{
    WindowLoad load;
    load.placement = centredPlacement(width, height, screens.primary);
    // Reading into the centred placement means a key missing from the file keeps its centred
    // value.
    load.read = readSettings(store, state, load.placement);
    // The size is always the caller's; only the position comes from the file.
    load.placement.width = width;
    load.placement.height = height;
    if (!titleBarOnScreen(load.placement, screens.available)) {
        load.placement = centredPlacement(width, height, screens.primary);
        load.recentred = true;
    }
    return load;
}

std::vector<std::string> settingsLines(
    const WindowState& state, const WindowPlacement& placement, const std::vector<std::string>& previousLines)
{
    auto twips = [](float v) { return text::strNumberTrimmed(v, text::Precision::Single); };
    const std::array<std::string, settingKeys.size()> values {
        state.text4.get(),
        twips(placement.left),
        twips(placement.top),
        twips(placement.width),
        twips(placement.height),
    };
    std::vector<std::string> lines;
    std::array<bool, settingKeys.size()> written {};
    std::size_t afterLastSetting = 0;
    // Each setting line is replaced where it stands by the current value, at its first occurrence
    // only; every other line keeps its order.
    for (const auto& line : previousLines) {
        const auto index = settingIndex(line);
        if (!index) {
            lines.push_back(line); // a comment, a device, an output, anything else
            continue;
        }
        // A repeat would override the value just written when read again.
        if (written[*index])
            continue;
        written[*index] = true;
        lines.push_back(std::string(settingKeys[*index]) + values[*index]);
        // Marks the slot after the last setting written, so missing settings join the existing
        // ones. With none written it stays 0, and the missing settings go first.
        afterLastSetting = lines.size();
    }
    std::vector<std::string> missing;
    // The missing settings follow the order of settingKeys.
    for (std::size_t i = 0; i < settingKeys.size(); ++i) {
        if (!written[i])
            missing.push_back(std::string(settingKeys[i]) + values[i]);
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterLastSetting), missing.begin(), missing.end());
    return lines;
}

std::vector<std::string> readAllLines(platform::SettingsStore& store)
{
    auto content = store.read();
    // An absent file reads as no lines.
    return content ? splitSettingsLines(*content) : std::vector<std::string>();
}

platform::SettingsStore::Written writeSettings(
    platform::SettingsStore& store, const WindowState& state, const WindowPlacement& placement)
{
    // The lambda receives the content as update passes it, or nothing when there is no file, and
    // builds the new bytes from those lines.
    return store.update([&](const std::optional<platform::SettingsStore::Content>& now) {
        std::string bytes;
        const auto lines = now ? splitSettingsLines(*now) : std::vector<std::string>();
        for (const auto& line : settingsLines(state, placement, lines)) {
            bytes += line;
            // Every line ends in CR LF, the last one included.
            bytes += "\r\n";
        }
        return bytes;
    });
}

} // namespace korvane
