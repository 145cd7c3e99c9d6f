/*
 * Turns a Problem into the words each channel shows. windowTitle and windowText pick the window's
 * German title and text by the problem's kind, building the file, device and unexpected texts from
 * its subject or reason. consoleText(Problem) builds one English line from the subject and reason,
 * with a plain word in place of either when it is empty. Both switches end in the unexpected case
 * after the switch, so any kind they do not return for gets the unexpected title and text.
 */
#include "platform/problem_texts.h"

namespace korvane::messages {

using Kind = platform::Problem::Kind;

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
    // The reason goes into the parentheses as given, so an empty one gives "()"; unlike the
    // console line, there is no fallback word.
    return "Ist das Gerät noch angeschlossen? An den Com-Port konnte nicht mehr gesendet werden (" + reason
        + "), die Übertragung wurde beendet. Notfalls müssen sie das Gerät neu verbinden und noch "
          "einmal senden.";
}

std::string unexpectedErrorText(const std::string& what, bool transmissionEnded)
{
    std::string text = "Es ist ein unerwarteter Fehler aufgetreten (" + what + ").";
    // With what "timer" and transmissionEnded true this gives "Es ist ein unerwarteter Fehler
    // aufgetreten (timer). Die Übertragung wurde beendet."; with false the second sentence is left
    // out.
    if (transmissionEnded)
        text += " Die Übertragung wurde beendet.";
    return text;
}

std::string windowTitle(const platform::Problem& problem)
{
    switch (problem.kind) {
    case Kind::PortNotOpened:
        return portErrorTitle;
    // A file that cannot be opened and one that cannot be read on share one title; only their
    // texts differ.
    case Kind::FileNotOpened:
    case Kind::FileNotReadable:
        return fileErrorTitle;
    case Kind::DeviceFailed:
        return deviceFailureTitle;
    case Kind::Unexpected:
        break;
    }
    return unexpectedErrorTitle;
}

std::string windowText(const platform::Problem& problem)
{
    switch (problem.kind) {
    // The subject and reason of a port problem are not used in the window.
    case Kind::PortNotOpened:
        // The user chooses a port number, not a device: the text stays as
        // the window has always said it.
        return portErrorText;
    case Kind::FileNotOpened:
        return fileErrorText(problem.subject);
    case Kind::FileNotReadable:
        return fileReadErrorText(problem.subject);
    case Kind::DeviceFailed:
        return deviceFailureText(problem.reason);
    case Kind::Unexpected:
        break;
    }
    return unexpectedErrorText(problem.reason, problem.transmissionEnded);
}

std::string consoleText(const std::string& what, const std::string& reason)
{
    // consoleText("sending failed", "") gives "sending failed"; with reason "Input/output error"
    // it gives "sending failed: Input/output error".
    return reason.empty() ? what : what + ": " + reason;
}

namespace {

// The fallback replaces only an empty text, never a short or blank one.
std::string orElse(const std::string& text, const std::string& otherwise)
{
    return text.empty() ? otherwise : text;
}

} // namespace

std::string consoleText(const platform::Problem& problem)
{
    switch (problem.kind) {
    case Kind::PortNotOpened:
        // Subject "/dev/ttyUSB9" with no reason gives "/dev/ttyUSB9: cannot be opened".
        return consoleText(orElse(problem.subject, "the port"), orElse(problem.reason, "cannot be opened"));
    case Kind::FileNotOpened:
        return consoleText(orElse(problem.subject, "the NMEA file"), orElse(problem.reason, "cannot be opened"));
    case Kind::FileNotReadable:
        // Subject "track.nmea" and reason "Input/output error" give "track.nmea: cannot be read
        // on: Input/output error; the transmission ended"; without a reason the middle becomes
        // just "cannot be read on".
        return consoleText(orElse(problem.subject, "the NMEA file"),
            consoleText("cannot be read on", problem.reason) + "; the transmission ended");
    case Kind::DeviceFailed:
        return consoleText(orElse(problem.subject, "the port"),
            consoleText("sending failed", problem.reason) + "; the transmission ended");
    case Kind::Unexpected:
        break;
    }
    // The subject is not used here; an empty reason gives "unexpected error: unknown", with the
    // ending clause only when transmissionEnded is set.
    return consoleText("unexpected error", orElse(problem.reason, "unknown"))
        + (problem.transmissionEnded ? "; the transmission ended" : "");
}

} // namespace korvane::messages
