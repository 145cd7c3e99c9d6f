#pragma once

class QCoreApplication;

namespace korvane::widgets {

// Makes Qt's own words German (the file dialog's "Suchen in", "Dateiname",
// "Öffnen", "Abbrechen", the context menus, the standard buttons), whatever
// the user's locale: the window speaks German throughout. Reads Qt's
// translation catalogue from where Qt's translations are installed; returns
// false, leaving Qt's English, when it is not there.
bool installQtGerman(QCoreApplication& application);

} // namespace korvane::widgets
