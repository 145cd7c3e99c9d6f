#include "platform/qt/frame_centring.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace korvane::platform {
namespace {

class FrameCentring : public QObject {
public:
    FrameCentring(QWidget& dialog, QWidget& window)
        : QObject(&dialog)
        , dialog_(&dialog)
        , window_(&window)
    {
        dialog.installEventFilter(this);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        // The window manager puts the frame round a dialog once it is
        // shown, and says so by no event of its own: the dialog's first
        // paint and its activation come after.
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // Moved from the event loop, not from inside the event.
            if (!queued_) {
                queued_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { centre(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void centre()
    {
        queued_ = false;
        if (!dialog_ || !window_ || !dialog_->isVisible())
            return;
        const QRect frame = dialog_->frameGeometry();
        const QRect window = window_->frameGeometry();
        if (frame.size() == dialogFrame_ && window == windowFrame_)
            return; // only the dialog moved: the user's doing, or this one's
        dialogFrame_ = frame.size();
        windowFrame_ = window;
        // A window's position is that of its frame.
        dialog_->move(
            window.x() + (window.width() - frame.width()) / 2, window.y() + (window.height() - frame.height()) / 2);
    }

    QPointer<QWidget> dialog_;
    QPointer<QWidget> window_;
    QSize dialogFrame_;
    QRect windowFrame_;
    bool queued_ = false;
};

} // namespace

void keepFrameCentredOnWindow(QWidget& dialog)
{
    if (QWidget* parent = dialog.parentWidget())
        new FrameCentring(dialog, *parent->window());
}

} // namespace korvane::platform
