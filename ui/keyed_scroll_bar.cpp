/*
 * Turns unmodified arrow and page keys into the bar's own slider actions; every other key goes to
 * QScrollBar's handling.
 */
#include "ui/keyed_scroll_bar.h"

#include <QKeyEvent>
#include <optional>

namespace korvane::widgets {

KeyedScrollBar::KeyedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void KeyedScrollBar::keyPressEvent(QKeyEvent* event)
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // Left empty for unmapped keys, including an arrow across the bar's orientation, such as Up on
    // a horizontal bar.
    std::optional<SliderAction> action;
    switch (event->key()) {
    case Qt::Key_Left:
        if (horizontal)
            action = SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        if (horizontal)
            action = SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        if (!horizontal)
            action = SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        if (!horizontal)
            action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    default:
        break;
    }
    // Any modifier other than the keypad flag hands the key back to Qt, so number-pad arrows and
    // page keys still step.
    if (!action || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
    triggerAction(*action);
}

} // namespace korvane::widgets
