#include "platform/posix/console_message_box.h"

namespace korvane::platform {

void ConsoleMessageBox::showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed)
{
    out_ << title << ": " << text << '\n' << std::flush;
    if (onClosed)
        onClosed();
}

} // namespace korvane::platform
