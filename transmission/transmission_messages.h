#pragma once

#include <string>

// The texts a transmission shows: the message boxes of its error paths and
// the file dialog of "Datei laden".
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

// "Datei laden".
inline const std::string fileDialogTitle = "NMEA Datei öffnen";
inline const std::string fileDialogFilter = "NMEA-Logs (*.nmea *.nma *.log *.txt);;Alle Dateien (*)";

} // namespace korvane::messages
