#include "platform/posix/console_message_box.h"

#include <utility>

#include "platform/problem_texts.h"

namespace korvane::platform {

void ConsoleMessageBox::showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed)
{
    sink_.say(messages::consoleText(title, text));
    dismissed(std::move(onClosed));
}

void ConsoleMessageBox::showProblem(const Problem& problem, std::function<void()> onClosed)
{
    sink_.say(messages::consoleText(problem));
    dismissed(std::move(onClosed));
}

void ConsoleMessageBox::dismissed(std::function<void()> onClosed)
{
    if (onClosed)
        calls_.post(std::move(onClosed));
}

} // namespace korvane::platform
