#pragma once

#include "platform/message_box.h"
#include "platform/message_sink.h"

namespace korvane::platform {

// The message box of a run without a window: a problem is one English line
// for the person at the terminal, naming the device or file and the system's
// reason ("/dev/ttyUSB0: No such file or directory"), and it counts as
// dismissed at once.
class ConsoleMessageBox : public MessageBox {
public:
    explicit ConsoleMessageBox(MessageSink& sink)
        : sink_(sink)
    {
    }

    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override;
    void showProblem(const Problem& problem, std::function<void()> onClosed) override;

private:
    MessageSink& sink_;
};

} // namespace korvane::platform
