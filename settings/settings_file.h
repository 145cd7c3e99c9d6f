#pragma once

#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace korvane {

class WindowState;

// The file in the working directory that keeps the port number and the
// window's place between runs.
inline constexpr const char* settingsFileName = "Korvane.ini";

// 15 twips are one pixel at 96 dots per inch.
inline constexpr double twipsPerPixel = 15.0;

// The window's place and size in twips, single precision as the file keeps
// them. Left and top are those of the outer frame.
struct WindowPlacement {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// A screen area in twips.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct ScreenLayout {
    TwipsRect primary; // where a window is centred
    std::vector<TwipsRect> available; // every screen, less its panels
};

// left = (screen width - window width) / 2, top likewise, on `screen`.
WindowPlacement centredPlacement(float width, float height, const TwipsRect& screen);

// Whether the user can still reach the window: its title bar (the frame's top
// strip) shows at least a hand's breadth on some available screen area.
bool titleBarOnScreen(const WindowPlacement& placement, const std::vector<TwipsRect>& available);

enum class SettingsRead {
    NoFile, // nothing to read: the window stays centred
    Complete, // read to the end
    EndedEarly // a value failed; what came before it stays applied
};

// Applies the settings file line by line, in order: "Port=" sets Text4 (and
// so moves its spin partner), "TopX=", "TopY=", "WinX=", "WinY=" set the
// placement. Keys are exact and case-sensitive at the start of a line; other
// lines are ignored; a key given twice takes its last value. A value that
// does not fit single precision, or a width or height that is not positive,
// ends the reading there. A port number that is no port ("Port=20") is
// shown as it is, leaves the spin partner where it stands, and the reading
// goes on.
SettingsRead readSettings(platform::SettingsStore& store, WindowState& state, WindowPlacement& placement);

// Window load: centred first, then the settings file; a placement the user
// could not reach is centred again. The window keeps its own size, so the
// result carries `width` and `height` whatever the file said.
struct WindowLoad {
    WindowPlacement placement;
    SettingsRead read = SettingsRead::NoFile;
    bool recentred = false; // the file's place was off every screen
};
WindowLoad loadWindowSettings(
    platform::SettingsStore& store, WindowState& state, float width, float height, const ScreenLayout& screens);

// The lines the settings file is rewritten with: every line of
// `previousLines` stays where it stood, whether Korvane reads it or not
// (comments, "COMn=DEVICE", "TCP=...", "UDP=...", blank lines, anything else).
// Each of the five settings (Port with Text4 unchanged, TopX, TopY, WinX,
// WinY) takes the place of its first line there; a repeat of it is left out,
// for it would override the new value when the file is read again. Those the
// file lacks follow the last setting it had, in that order, or open the file
// when it had none.
std::vector<std::string> settingsLines(
    const WindowState& state, const WindowPlacement& placement, const std::vector<std::string>& previousLines);

// Every line of the file as far as it is read; none when there is no file.
std::vector<std::string> readAllLines(platform::SettingsStore& store);

// Window unload: rewrites the file, keeping every other line of what was
// read of it in place. Not written, with the reason, when the file is protected
// or cannot be written; nothing else depends on it.
platform::SettingsStore::Written writeSettings(
    platform::SettingsStore& store, const WindowState& state, const WindowPlacement& placement);

} // namespace korvane
