/*
 * Shows an open-file dialog for one existing file without blocking, bringing the one already
 * visible to the front instead of making another. showOpen creates a QFileDialog that deletes
 * itself on close and keeps a guarded pointer to it in open_. Its finished signal hands onClosed
 * the first selected file in the file system's encoding, or nothing when the dialog was cancelled
 * or chose nothing.
 */
#include "platform/qt/qt_file_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "platform/qt/frame_centring.h"

namespace korvane::platform {

void QtFileDialog::showOpen(
    const std::string& title, const std::string& filter, std::function<void(std::optional<std::string>)> onClosed)
{
    // One that has answered is hidden, though not yet deleted.
    if (open_ && open_->isVisible()) {
        open_->raise();
        open_->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(parent_.data(), QString::fromStdString(title));
    open_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!filter.empty())
        dialog->setNameFilter(QString::fromStdString(filter));
    // Window modality is used only when there is a parent window to be modal to.
    dialog->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    keepFrameCentredOnWindow(*dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, onClosed = std::move(onClosed)](int result) mutable {
        if (!onClosed)
            return;
        std::optional<std::string> chosen;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            chosen = QFile::encodeName(files.first()).toStdString();
        // The handler is moved out and cleared first, so onClosed runs at most once even if
        // finished comes again.
        auto handler = std::move(onClosed);
        onClosed = nullptr;
        handler(chosen);
    });
    dialog->open();
}

} // namespace korvane::platform
