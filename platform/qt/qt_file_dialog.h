#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/file_dialog.h"

namespace korvane::platform {

// An open-file dialog for one existing file, modal to the parent window but
// without a nested event loop: showOpen() returns at once and onClosed gets
// the chosen path (in the file system's own encoding) or nothing.
class QtFileDialog : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }

    // `filter` is a list of name filters separated by ";;", for example
    // "NMEA-Logs (*.nmea *.log);;Alle Dateien (*)"; empty for none.
    void showOpen(const std::string& title, const std::string& filter,
        std::function<void(std::optional<std::string>)> onClosed) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace korvane::platform
