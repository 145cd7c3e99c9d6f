#pragma once

#include <string>

#include "platform/problem.h"

// The one catalogue of what a run says about its problems: the window's
// German titles and texts, exactly as the window has always shown them, and
// the console's English lines "WHAT: reason" (the sink adds "korvane: ").
namespace korvane::messages {

// The port could not be opened (or the port entry names no port).
inline const std::string portErrorTitle = "Com-Port richtig?";
inline const std::string portErrorText
    = "Haben sie den richtigen Port gewählt? An den Com-Port konnte nicht gesendet werden. "
      "Notfalls müssen sie andere Programme schließen oder den PC neustarten.";

// The chosen NMEA file cannot be opened when the transmission starts.
inline const std::string fileErrorTitle = "NMEA Datei richtig?";
std::string fileErrorText(const std::string& path);
// The NMEA file could not be read on while it played.
std::string fileReadErrorText(const std::string& path);

// The device went away or refused writes while sending.
inline const std::string deviceFailureTitle = "Com-Port verloren?";
std::string deviceFailureText(const std::string& reason);

// Something inside the program failed where it never should.
inline const std::string unexpectedErrorTitle = "Unerwarteter Fehler";
std::string unexpectedErrorText(const std::string& what, bool transmissionEnded);

// The window's dialog for a problem.
std::string windowTitle(const platform::Problem& problem);
std::string windowText(const platform::Problem& problem);

// One console line: "WHAT: reason", or WHAT alone without a reason.
std::string consoleText(const std::string& what, const std::string& reason);
// A problem for the console: the device or file and the system's reason,
// "/dev/nonexistent: No such file or directory".
std::string consoleText(const platform::Problem& problem);

} // namespace korvane::messages
