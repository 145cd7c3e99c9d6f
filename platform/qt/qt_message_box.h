#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/message_box.h"

namespace korvane::platform {

// A critical message with a single OK button, modal to the parent window but
// without a nested event loop: showCritical() returns at once and onClosed
// runs when the user has dismissed the box.
class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }

    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace korvane::platform
