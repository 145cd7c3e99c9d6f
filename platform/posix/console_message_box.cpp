#include "platform/posix/console_message_box.h"

#include "platform/problem_texts.h"

namespace korvane::platform {

void ConsoleMessageBox::showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed)
{
    sink_.say(messages::consoleText(title, text));
    if (onClosed)
        onClosed();
}

void ConsoleMessageBox::showProblem(const Problem& problem, std::function<void()> onClosed)
{
    sink_.say(messages::consoleText(problem));
    if (onClosed)
        onClosed();
}

} // namespace korvane::platform
