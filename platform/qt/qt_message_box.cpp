/*
 * Shows a critical box with one OK button and returns at once: showCritical builds a self-deleting
 * QMessageBox, centres it on its window and runs onClosed when it finishes. showProblem fills it
 * with the German title and text from problem_texts.
 */
#include "platform/qt/qt_message_box.h"

#include <QMessageBox>

#include "platform/problem_texts.h"
#include "platform/qt/frame_centring.h"

namespace korvane::platform {

void QtMessageBox::showCritical(const std::string& title, const std::string& text, std::function<void()> onClosed)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
        QMessageBox::Ok, parent_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a window to be modal to.
    box->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    keepFrameCentredOnWindow(*box);
    QObject::connect(box, &QDialog::finished, box, [onClosed = std::move(onClosed)]() mutable {
        if (!onClosed)
            return;
        // The handler is moved out and cleared first, so onClosed runs at most once.
        auto handler = std::move(onClosed);
        onClosed = nullptr;
        handler();
    });
    box->open();
}

void QtMessageBox::showProblem(const Problem& problem, std::function<void()> onClosed)
{
    showCritical(messages::windowTitle(problem), messages::windowText(problem), std::move(onClosed));
}

} // namespace korvane::platform
