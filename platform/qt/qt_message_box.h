#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/message_box.h"

namespace korvane::platform {

// A critical message with a single OK button, modal to the parent window and
// centred on it, but without a nested event loop: showCritical() returns at
// once and onClosed runs when the user has dismissed the box. While it is
// open the parent takes no clicks, so nothing can change behind it.
class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }

    // The window the box belongs to, for when it is created after this
    // object (the main window needs the transmission, which needs this).
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed) override;
    // In the window's German, as it has always said it.
    void showProblem(const Problem& problem, std::function<void()> onClosed) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace korvane::platform
