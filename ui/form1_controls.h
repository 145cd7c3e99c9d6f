#pragma once

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace korvane {
class WindowState;
}

namespace korvane::widgets {

class CaptionLabel;

// The controls of the main window, each named as the window's logic names
// it (also as its object name, so tests and tools can find it).
struct Form1Controls {
    QPushButton* command1 = nullptr; // "Datei laden"
    QPushButton* command2 = nullptr; // "Senden"
    QPushButton* command3 = nullptr; // "Beenden"
    QPushButton* command4 = nullptr; // "Stop"
    QPlainTextEdit* text1 = nullptr; // the log
    QLineEdit* text2 = nullptr; // latitude
    QLineEdit* text3 = nullptr; // longitude
    QLineEdit* text4 = nullptr; // port number
    QLineEdit* text5 = nullptr; // pacing interval
    QScrollBar* hScroll1 = nullptr; // course
    QScrollBar* hScroll2 = nullptr; // HDOP
    QScrollBar* vScroll1 = nullptr; // speed
    QScrollBar* vScroll2 = nullptr; // satellites
    QScrollBar* vScroll3 = nullptr; // altitude
    QScrollBar* vScroll4 = nullptr; // spin arrows of the port number
    CaptionLabel* label1 = nullptr; // the chosen file
    CaptionLabel* label2 = nullptr; // speed
    CaptionLabel* label3 = nullptr; // satellites
    CaptionLabel* label4 = nullptr; // course
    CaptionLabel* label5 = nullptr; // altitude
    CaptionLabel* label6 = nullptr; // reception
    CaptionLabel* label7 = nullptr; // time
    CaptionLabel* label8 = nullptr; // "COM-Port"
    CaptionLabel* label9 = nullptr; // "ms/Data"
    // Shown only while the line cannot take every sentence.
    CaptionLabel* overloadNotice = nullptr;
};

// Creates every control on `form` at its place and size, with its caption,
// colours, alignment and font, showing the values `state` holds.
Form1Controls createForm1Controls(QWidget& form, const WindowState& state);

// The order Tab visits the controls in, as the window reads: "Datei laden",
// the position (latitude, longitude), the receiver's bars left to right
// (altitude, satellites, course above HDOP, speed), the pacing, the port
// with its arrows, Senden or Stop (one place, one of them shown), Beenden.
// The log is not in it: it is only read.
std::vector<QWidget*> keyboardOrder(const Form1Controls& c);
void setKeyboardOrder(const Form1Controls& c);

} // namespace korvane::widgets
