#pragma once

#include "platform/message_box.h"
#include "platform/message_sink.h"
#include "platform/posted_calls.h"

namespace korvane::platform {

// The message box of a run without a window: a problem is one English line
// for the person at the terminal, naming the device or file and the system's
// reason ("/dev/ttyUSB0: No such file or directory"), and it counts as
// dismissed as soon as the loop runs again (never inside the call that
// showed it, as with a box a person closes).
class ConsoleMessageBox : public MessageBox {
public:
    ConsoleMessageBox(MessageSink& sink, EventLoop& loop)
        : sink_(sink)
        , calls_(loop)
    {
    }

    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override;
    void showProblem(const Problem& problem, std::function<void()> onClosed) override;

private:
    void dismissed(std::function<void()> onClosed);

    MessageSink& sink_;
    PostedCalls calls_;
};

} // namespace korvane::platform
