#include "ui/qt_german.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvane::widgets {

bool installQtGerman(QCoreApplication& application)
{
    // The translator lives as long as the application.
    auto* german = new QTranslator(&application);
    if (!german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete german;
        return false;
    }
    return QCoreApplication::installTranslator(german);
}

} // namespace korvane::widgets
