/*
 * Stores the chosen path, shows it in a visible Label1, and disables the simulation scroll bars.
 */
#include "transmission/file_choice.h"

namespace korvane {

void chooseNmeaFile(WindowState& state, const std::string& path)
{
    state.nmeaFilePath = path;
    state.label1.set(path);
    state.label1Visible.set(true);
    state.simulationScrollBarsEnabled.set(false);
}

} // namespace korvane
