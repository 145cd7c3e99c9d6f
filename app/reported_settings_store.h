#pragma once

#include <string>

#include "platform/message_sink.h"
#include "platform/settings_store.h"

namespace korvane::app {

// The settings file as the program uses it: a refused write is said once
// through the sink and remembered, so that the window can tell the user too.
class ReportedSettingsStore : public platform::SettingsStore {
public:
    ReportedSettingsStore(platform::SettingsStore& store, platform::MessageSink& sink)
        : store_(store)
        , sink_(sink)
    {
    }

    std::optional<Content> read() override { return store_.read(); }
    Written write(const std::string& bytes) override;
    Written update(const Change& change) override;

    // Why the last write was refused; empty when it went through.
    const std::string& problem() const { return problem_; }

private:
    Written reported(Written written);

    platform::SettingsStore& store_;
    platform::MessageSink& sink_;
    std::string problem_;
};

} // namespace korvane::app
