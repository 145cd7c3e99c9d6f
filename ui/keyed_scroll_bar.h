#pragma once

#include <QScrollBar>

namespace korvane::widgets {

// A scroll bar whose keys do what its arrows and trough do: on a horizontal
// bar Right steps as the right arrow (towards the maximum) and Left as the
// left one; on a vertical bar Down as the lower arrow and Up as the upper;
// Page Down and Page Up as a click into the trough after or before the
// thumb. (Qt's own scroll bar turns Left and Right the other way round.)
class KeyedScrollBar : public QScrollBar {
public:
    KeyedScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane::widgets
