#pragma once

#include <functional>
#include <string>

namespace korvane::platform {

// A message with the critical-stop icon and a single OK button. It does not
// block: `onClosed` runs once the user has dismissed it.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) = 0;
};

} // namespace korvane::platform
