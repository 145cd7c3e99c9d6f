/*
 * Makes a main-window button click on Return or Enter when it has the focus, as it does on Space.
 */
#include "ui/command_button.h"

#include <QKeyEvent>

namespace korvane::widgets {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, so that one is masked out; any other
    // modifier leaves the key to QPushButton.
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once, not at every repeat.
    if (!event->isAutoRepeat())
        click();
}

} // namespace korvane::widgets
