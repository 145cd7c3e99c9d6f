#pragma once

#include <iostream>
#include <ostream>

#include "platform/message_box.h"

namespace korvane::platform {

// The message box of a run without a window: the message goes to a stream
// (standard error unless told otherwise) as "title: text", and it counts as
// dismissed at once.
class ConsoleMessageBox : public MessageBox {
public:
    explicit ConsoleMessageBox(std::ostream& out = std::cerr)
        : out_(out)
    {
    }

    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override;

private:
    std::ostream& out_;
};

} // namespace korvane::platform
