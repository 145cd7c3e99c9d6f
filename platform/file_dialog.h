#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvane::platform {

// An open-file dialog. It does not block: `onClosed` receives the chosen path,
// or nothing when the dialog was cancelled.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual void showOpen(
        const std::string& title, const std::string& filter, std::function<void(std::optional<std::string>)> onClosed)
        = 0;
};

} // namespace korvane::platform
