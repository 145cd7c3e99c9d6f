/*
 * Passes writes and updates through to the wrapped store and sends each result through reported.
 * That step keeps the refusal text for problem() and says it once on the sink.
 */
#include "app/reported_settings_store.h"

#include "platform/problem_texts.h"

namespace korvane::app {

platform::SettingsStore::Written ReportedSettingsStore::write(const std::string& bytes)
{
    return reported(store_.write(bytes));
}

platform::SettingsStore::Written ReportedSettingsStore::update(const Change& change)
{
    return reported(store_.update(change));
}

platform::SettingsStore::Written ReportedSettingsStore::reported(Written written)
{
    // A write that succeeds clears the kept problem, so problem() always reflects the latest write
    // or update.
    problem_ = written.ok ? std::string() : written.problem;
    if (!written.ok)
        sink_.say(messages::consoleText("settings not saved", written.problem));
    return written;
}

} // namespace korvane::app
