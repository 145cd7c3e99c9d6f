#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

#include "state/window_state.h"
#include "ui/form1_controls.h"

class QPushButton;

namespace korvane {
class Transmission;
namespace platform {
class SettingsStore;
}
} // namespace korvane

namespace korvane {

// The main window. It shows the window state and forwards the user's doing to
// it and to the transmission; it decides nothing itself. What each sentence
// of a transmission says is shown as the transmission reports it.
//
// Window load happens in the constructor: the window is centred and the
// settings file applied. Window unload (Quit or the close box) ends the
// transmission, writes the settings file and raises unloaded(), upon which
// the program ends.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // Repaints of the log and the caption are gathered and done at most this
    // often, so that a fast transmission cannot keep the window busy.
    static constexpr int displayRefreshMs = 25;

    Form1(WindowState& state, Transmission& transmission, platform::SettingsStore& settings, QWidget* parent = nullptr);
    ~Form1() override;

    // Where a playback stands, for Label1's tooltip: below the file's path
    // "Zeile N, Zeit hh:mm:ss" (the recorded UTC time, when one was read).
    // Line 0 shows the path alone. Nothing on screen changes.
    void showPlaybackPosition(long line, const std::string& recorded);

public slots:
    // "Beenden": ends the transmission (the port writes out what it holds and
    // closes, the file closes), saves the settings, closes the window.
    void quit();

signals:
    // The window is unloaded and its settings are saved: end the program.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadSettings();
    void centreTheFrameOnceKnown();
    void unload();
    void connectControls();
    void mirror(Control changed);
    void refreshDisplay();
    void showPortEntry();
    void showLabel1Tip();
    void showAtSendPlace(QPushButton* button, bool visible);

    WindowState& state_;
    Transmission& transmission_;
    platform::SettingsStore& settings_;
    widgets::Form1Controls controls_;
    QPixmap background_;
    QTimer displayRefresh_;
    long playbackLine_ = 0; // for Label1's tooltip
    std::string playbackRecorded_;
    bool logPending_ = false;
    bool captionPending_ = false;
    bool unloaded_ = false;
    // Placed in the middle of the screen before any frame was known.
    bool centreWhenFramed_ = false;
    int subscription_ = 0;
    // The focus left Senden or Stop as it hid, for whichever shows next.
    bool focusHeldForSendPlace_ = false;
};

} // namespace korvane
