/*
 * Draws a ring round whichever button or scroll bar lying directly on the ring's window has the
 * keyboard focus. The application's focusChanged signal drives follow(), which moves the event
 * filter from the old control to the new one. The filter then calls place() whenever that control
 * moves, resizes, shows, hides or changes enablement. place() sizes the ring to the control plus
 * `outside` pixels and raises it above its siblings.
 */
#include "ui/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace korvane::widgets {
namespace {

bool wantsRing(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QScrollBar*>(w);
}

} // namespace

FocusRing::FocusRing(QWidget& window)
    : QWidget(&window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused)
{
    if (marked_)
        marked_->removeEventFilter(this);
    marked_ = nullptr;
    // Only siblings count, since the ring's geometry is in the shared parent's coordinates.
    if (focused && focused->parentWidget() == parentWidget() && wantsRing(focused)) {
        marked_ = focused;
        marked_->installEventFilter(this);
    }
    place();
}

// The ring moves, hides and shows with the control it marks.
bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == marked_.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::place()
{
    // A deleted control leaves marked_ null through QPointer, so the ring hides.
    if (!marked_ || !marked_->isVisible() || !marked_->isEnabled()) {
        hide();
        return;
    }
    setGeometry(marked_->geometry().adjusted(-outside, -outside, outside, outside));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Outermost a dark line, then two light ones, then a dark one over the
    // control's own edge.
    const QColor colours[] = { QColor(0, 0, 0), QColor(0xFF, 0xD8, 0x00), QColor(0xFF, 0xD8, 0x00), QColor(0, 0, 0) };
    QRect r = rect();
    for (const QColor& colour : colours) {
        painter.setPen(colour);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace korvane::widgets
