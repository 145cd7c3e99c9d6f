#pragma once

#include <QPointer>
#include <QWidget>

namespace korvane::widgets {

// A ring round the button or scroll bar that has the keyboard focus in the
// window it lies on. The style's own focus mark on a button is a faint
// dotted line, and a scroll bar has none; on the window's picture neither
// would be seen. The ring is dark, light and dark, so it reads on the dark
// sky and the bright clouds alike; it takes no clicks and follows the focus
// as the event loop reports it. It is no control of the window and has no
// object name; find it by its type.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // How far the ring reaches outside the control it marks.
    static constexpr int outside = 2;

    explicit FocusRing(QWidget& window);

    // The control the ring marks now; none while the focus is elsewhere.
    QWidget* marked() const { return marked_.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QPointer<QWidget> marked_;
};

} // namespace korvane::widgets
