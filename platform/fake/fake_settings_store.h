#pragma once

#include <algorithm>

#include "platform/settings_store.h"

namespace korvane::platform {

// A settings file held in memory. `content` is the whole file (nothing: no
// file); reading hands out its first kMaxBytes as the real store does.
class FakeSettingsStore : public SettingsStore {
public:
    std::optional<Content> read() override
    {
        ++reads;
        if (!content)
            return std::nullopt;
        Content c;
        c.bytes = content->substr(0, std::min(content->size(), kMaxBytes));
        c.cut = content->size() > kMaxBytes;
        return c;
    }

    Written write(const std::string& bytes) override
    {
        if (!writable)
            return { false, "Korvane.ini may not be written" };
        content = bytes;
        return { true, {} };
    }

    std::optional<std::string> content;
    bool writable = true;
    int reads = 0;
};

} // namespace korvane::platform
