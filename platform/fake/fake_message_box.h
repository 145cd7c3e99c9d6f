#pragma once

#include <functional>
#include <string>

#include "platform/message_box.h"

namespace korvane::platform {

// Records the message; the test closes it with `dismiss()`, or it closes at
// once when `autoDismiss` is set.
class FakeMessageBox : public MessageBox {
public:
    void showCritical(const std::string& t, const std::string& x, std::function<void()> onClosed) override
    {
        ++shown;
        title = t;
        text = x;
        pendingClose_ = std::move(onClosed);
        if (autoDismiss)
            dismiss();
    }
    bool dismiss()
    {
        if (!pendingClose_)
            return false;
        auto f = std::move(pendingClose_);
        pendingClose_ = nullptr;
        f();
        return true;
    }
    bool isShowing() const { return static_cast<bool>(pendingClose_); }

    bool autoDismiss = true;
    int shown = 0;
    std::string title;
    std::string text;

private:
    std::function<void()> pendingClose_;
};

} // namespace korvane::platform
