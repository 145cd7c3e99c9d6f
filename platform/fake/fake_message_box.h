#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "platform/problem_texts.h"

namespace korvane::platform {

// Records the message; the test closes it with `dismiss()`, or it closes at
// once when `autoDismiss` is set. A problem is recorded as the value and as
// the window would word it.
class FakeMessageBox : public MessageBox {
public:
    void showCritical(const std::string& t, const std::string& x, std::function<void()> onClosed) override
    {
        problem.reset();
        record(t, x, std::move(onClosed));
    }
    void showProblem(const Problem& p, std::function<void()> onClosed) override
    {
        problem = p;
        record(messages::windowTitle(p), messages::windowText(p), std::move(onClosed));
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
    std::optional<Problem> problem; // the last message, when it was a problem

private:
    void record(const std::string& t, const std::string& x, std::function<void()> onClosed)
    {
        ++shown;
        title = t;
        text = x;
        pendingClose_ = std::move(onClosed);
        if (autoDismiss)
            dismiss();
    }

    std::function<void()> pendingClose_;
};

} // namespace korvane::platform
