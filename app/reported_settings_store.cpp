#include "app/reported_settings_store.h"

#include <iostream>

namespace korvane::app {

platform::SettingsStore::Written ReportedSettingsStore::write(const std::string& bytes)
{
    auto written = store_.write(bytes);
    problem_ = written.ok ? std::string() : written.problem;
    if (!written.ok)
        std::cerr << "korvane: settings not saved: " << written.problem << std::endl;
    return written;
}

} // namespace korvane::app
