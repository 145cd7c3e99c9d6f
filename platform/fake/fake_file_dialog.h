#pragma once

#include <optional>
#include <string>

#include "platform/file_dialog.h"

namespace korvane::platform {

// Answers with `answer` (nothing = cancelled) and records the title it got.
class FakeFileDialog : public FileDialog {
public:
    void showOpen(
        const std::string& t, const std::string& f, std::function<void(std::optional<std::string>)> onClosed) override
    {
        ++shown;
        title = t;
        filter = f;
        onClosed(answer);
    }

    std::optional<std::string> answer;
    int shown = 0;
    std::string title;
    std::string filter;
};

} // namespace korvane::platform
