#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "platform/file_dialog.h"

namespace korvane::platform {

// An open-file dialog for one existing file, modal to the parent window and
// centred on it, but without a nested event loop: showOpen() returns at once
// and onClosed gets the chosen path (in the file system's own encoding) or
// nothing. There is never more than one: asked again while one is open, it
// brings that one to the front, and only that one answers.
class QtFileDialog : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }

    // The window the dialog belongs to, for when it is created after this
    // object (the main window needs the transmission, which needs this).
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    // `filter` is a list of name filters separated by ";;", for example
    // "NMEA-Logs (*.nmea *.log);;Alle Dateien (*)"; empty for none.
    void showOpen(const std::string& title, const std::string& filter,
        std::function<void(std::optional<std::string>)> onClosed) override;

private:
    QPointer<QWidget> parent_;
    QPointer<QFileDialog> open_;
};

} // namespace korvane::platform
