#pragma once

#include <QPushButton>

namespace korvane::widgets {

// A button of the main window. Enter and Return press it when it has the
// focus, as Space does: a keyboard user expects either key to work, as in
// any dialog. The main window is no dialog, so no button of it is a default
// button that would take Enter wherever the focus is.
class CommandButton : public QPushButton {
public:
    CommandButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane::widgets
