/*
 * Builds the German texts shown when a transmission ends with an error. Each is a fixed text with
 * the file path, the device's reason or the error's description set into it.
 */
#include "transmission/transmission_messages.h"

namespace korvane::messages {

std::string fileErrorText(const std::string& path)
{
    return "Haben sie die richtige Datei gewählt? Die NMEA Datei \"" + path
        + "\" konnte nicht geöffnet werden. Notfalls müssen sie die Datei mit \"Datei laden\" neu wählen.";
}

std::string fileReadErrorText(const std::string& path)
{
    return "Haben sie die richtige Datei gewählt? Die NMEA Datei \"" + path
        + "\" konnte nicht weiter gelesen werden, die Übertragung wurde beendet. Notfalls müssen sie die Datei "
          "mit \"Datei laden\" neu wählen.";
}

std::string deviceFailureText(const std::string& reason)
{
    return "Ist das Gerät noch angeschlossen? An den Com-Port konnte nicht mehr gesendet werden (" + reason
        + "), die Übertragung wurde beendet. Notfalls müssen sie das Gerät neu verbinden und noch "
          "einmal senden.";
}

std::string unexpectedErrorText(const std::string& what, bool transmissionEnded)
{
    std::string text = "Es ist ein unerwarteter Fehler aufgetreten (" + what + ").";
    // The sentence saying the transmission was ended is added only when the caller says so, so the
    // same text also serves an error that ended nothing.
    if (transmissionEnded)
        text += " Die Übertragung wurde beendet.";
    return text;
}

} // namespace korvane::messages
