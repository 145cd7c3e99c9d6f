#pragma once

#include <functional>
#include <string>

#include "platform/problem.h"

namespace korvane::platform {

// A message with the critical-stop icon and a single OK button. It does not
// block: `onClosed` runs once the user has dismissed it.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // A message the caller has worded itself.
    virtual void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) = 0;
    // A transmission's problem, worded by the box for its reader.
    virtual void showProblem(const Problem& problem, std::function<void()> onClosed) = 0;
};

} // namespace korvane::platform
