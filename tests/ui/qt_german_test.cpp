// Qt's own words in the window's dialogs are German once Qt's German
// catalogue is installed, whatever the locale the program runs in.
#include "ui/qt_german.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// What the open-file dialog says, by the names Qt gives its parts.
struct Said {
    QString lookIn, fileName, open, cancel;
};

Said openFileDialogSays()
{
    QFileDialog dialog(nullptr, QStringLiteral("Datei laden"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return { dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
        dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
        buttons->button(QDialogButtonBox::Open)->text(), buttons->button(QDialogButtonBox::Cancel)->text() };
}

TEST(QtGerman, TheFileDialogSpeaksGermanInAnEnglishLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Said english = openFileDialogSays();
    EXPECT_EQ(english.lookIn, "Look in:");

    ASSERT_TRUE(widgets::installQtGerman(*qApp)) << "Qt's German catalogue (qt6-translations-l10n) is missing";
    const Said german = openFileDialogSays();

    EXPECT_EQ(german.lookIn, "Suchen in:");
    EXPECT_EQ(german.fileName, "Datei&name:");
    EXPECT_EQ(german.open, QString::fromUtf8("&Öffnen"));
    EXPECT_EQ(german.cancel, "Abbrechen");

    // The other tests of this program expect Qt's own English.
    for (auto* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
        QCoreApplication::removeTranslator(translator);
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace korvane
