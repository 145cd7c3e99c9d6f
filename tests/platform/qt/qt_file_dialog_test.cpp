/*
 * Drives QtFileDialog::showOpen under a real shown window and finds the dialog it makes as the
 * window's QFileDialog child. The tests check its title, filters and modes, and that the callback
 * waits for the user's answer. Accepting gives the chosen path and rejecting gives an empty
 * optional, each exactly once. A second request while one dialog is open reuses it.
 */
#include "platform/qt/qt_file_dialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

// The non-ASCII letter checks that the title comes back unchanged after conversion to and from
// QString.
const std::string kTitle = "NMEA Datei öffnen";
// The ";;" separates two filters, so nameFilters reports two entries.
const std::string kFilter = "NMEA-Logs (*.nmea *.nma *.log *.txt);;Alle Dateien (*)";

struct Answer {
    int calls = 0;
    std::optional<std::string> path;
};

// showOpen returns without waiting, so the dialog is looked up among the window's children; the
// QPointer turns null once Qt deletes it.
QPointer<QFileDialog> showDialog(QWidget& window, QtFileDialog& dialogs, Answer& answer)
{
    dialogs.showOpen(kTitle, kFilter, [&answer](std::optional<std::string> path) {
        ++answer.calls;
        answer.path = std::move(path);
    });
    return window.findChild<QFileDialog*>();
}

TEST(QtFileDialogTest, OpensWithTitleFiltersAndForOneExistingFile)
{
    QWidget window;
    window.show();
    QtFileDialog dialogs(&window);
    Answer answer;

    QPointer<QFileDialog> dialog = showDialog(window, dialogs, answer);

    ASSERT_TRUE(dialog);
    EXPECT_EQ(answer.calls, 0) << "showOpen must not wait for the user";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle().toStdString(), kTitle);
    EXPECT_EQ(dialog->nameFilters(), (QStringList { "NMEA-Logs (*.nmea *.nma *.log *.txt)", "Alle Dateien (*)" }));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
}

TEST(QtFileDialogTest, GivesTheChosenPathInTheFileSystemsBytes)
{
    testing::TempDir dir;
    // The space and umlaut in the name check that the returned path still names this very file;
    // equivalent compares the files, not the spelling.
    const std::string path = dir.file("Fahrt nach München.nmea");
    testing::writeFile(path, "$GPGGA\r\n");
    QWidget window;
    window.show();
    QtFileDialog dialogs(&window);
    Answer answer;

    QPointer<QFileDialog> dialog = showDialog(window, dialogs, answer);
    ASSERT_TRUE(dialog);
    dialog->setDirectory(QString::fromStdString(dir.path().string()));
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog.data())->accept(); // as the Open button does

    // Waits for both the answer and the dialog's deletion.
    EXPECT_TRUE(testing::waitFor([&] { return answer.calls > 0 && dialog.isNull(); }));
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.path);
    EXPECT_TRUE(std::filesystem::equivalent(*answer.path, path)) << *answer.path;
}

TEST(QtFileDialogTest, CancellingGivesNothing)
{
    QWidget window;
    window.show();
    QtFileDialog dialogs(&window);
    Answer answer;

    QPointer<QFileDialog> dialog = showDialog(window, dialogs, answer);
    ASSERT_TRUE(dialog);
    dialog->reject();

    EXPECT_TRUE(testing::waitFor([&] { return answer.calls > 0 && dialog.isNull(); }));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.path);
}

TEST(QtFileDialogTest, AskedAgainWhileOpenKeepsTheOneDialogAndOpensAnewOnceItAnswered)
{
    QWidget window;
    window.show();
    QtFileDialog dialogs(&window);
    Answer first;
    Answer second;

    QPointer<QFileDialog> dialog = showDialog(window, dialogs, first);
    ASSERT_TRUE(dialog);
    showDialog(window, dialogs, second);
    // The second request must not create another dialog.
    EXPECT_EQ(window.findChildren<QFileDialog*>().size(), 1);

    dialog->reject();
    // reject answers the first request at once, without a wait.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0) << "only the dialog on screen answers";

    // Answered, though perhaps not deleted yet: the next request gets its own.
    Answer third;
    showDialog(window, dialogs, third);
    // The answered dialog may still exist, hidden, until deleted, so only visible dialogs are
    // counted.
    QList<QFileDialog*> visible;
    for (auto* d : window.findChildren<QFileDialog*>())
        if (d->isVisible())
            visible.push_back(d);
    ASSERT_EQ(visible.size(), 1);
    visible.front()->reject();
    EXPECT_EQ(third.calls, 1);
}

} // namespace
} // namespace korvane::platform
