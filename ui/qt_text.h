#pragma once

#include <QString>
#include <string>

namespace korvane::widgets {

// The state keeps UTF-8 text; bytes that are not UTF-8 (a played file may
// hold any) show as replacement characters but never break the window.
inline QString qtText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string stateText(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The log keeps CR LF line ends; the text field shows each as one line break.
inline QString logText(const std::string& text)
{
    QString shown = qtText(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace korvane::widgets
