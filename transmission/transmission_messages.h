#pragma once

#include <string>

// The texts a transmission shows: its problems (the window's message boxes
// and the console's lines, in the one catalogue) and the file dialog of
// "Datei laden".
#include "platform/problem_texts.h"

namespace korvane::messages {

// "Datei laden".
inline const std::string fileDialogTitle = "NMEA Datei öffnen";
inline const std::string fileDialogFilter = "NMEA-Logs (*.nmea *.nma *.log *.txt);;Alle Dateien (*)";

} // namespace korvane::messages
