// The window with its real dialogs, wired as the program wires them: the port
// error box and the file dialog belong to the window, keep it from taking
// clicks while they are open, and sit over its middle.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "tests/ui/form1_rig.h"

namespace korvane {
namespace {

struct DialogWindow : testing::Form1Rig<platform::QtMessageBox, platform::QtFileDialog> {
    DialogWindow()
    {
        create();
        messages.setParentWindow(form.get());
        dialog.setParentWindow(form.get());
        form->show();
    }
    ~DialogWindow()
    {
        // The dialogs go with their window.
        form.reset();
    }

    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // A click as the window system delivers it, so that a modal dialog can
    // keep it from the window (a click sent to the widget itself would not
    // ask).
    void click(const char* name)
    {
        QWidget* b = button(name);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, b->mapTo(form.get(), b->rect().center()));
    }
    QList<QDialog*> dialogs() const { return form->findChildren<QDialog*>(); }
};

struct DialogCase {
    const char* name;
    std::function<void(DialogWindow&)> open; // what the user does to bring it up
    const char* className;
    std::function<void(QDialog&)> dismiss;
    int finished; // onFinished calls once the dialog is closed
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class Form1DialogTest : public ::testing::TestWithParam<DialogCase> { };

TEST_P(Form1DialogTest, IsModalToTheWindowCentredOnItAndBlocksItsButtons)
{
    const DialogCase& c = GetParam();
    DialogWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));

    c.open(w);

    ASSERT_EQ(w.dialogs().size(), 1);
    QPointer<QDialog> dialog = w.dialogs().front();
    EXPECT_STREQ(dialog->metaObject()->className(), c.className);
    EXPECT_EQ(dialog->parentWidget(), w.form.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    const QPoint offCentre = dialog->frameGeometry().center() - w.form->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2)
        << "dialog at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y();

    // Every button of the window is out of reach until the dialog is closed:
    // no second dialog, no Stop that leaves neither Send nor Stop, no quit.
    const bool sendShown = w.button("Command2")->isVisible();
    const bool stopShown = w.button("Command4")->isVisible();
    for (const char* name : { "Command1", "Command2", "Command4", "Command3" }) {
        if (w.button(name)->isVisible())
            w.click(name);
    }
    QTest::qWait(20);
    EXPECT_EQ(w.dialogs().size(), 1);
    EXPECT_EQ(w.button("Command2")->isVisible(), sendShown);
    EXPECT_EQ(w.button("Command4")->isVisible(), stopShown);
    EXPECT_TRUE(w.form->isVisible()) << "Beenden went through";

    c.dismiss(*dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    EXPECT_TRUE(w.button("Command2")->isVisible());
    EXPECT_FALSE(w.button("Command4")->isVisible());
    EXPECT_EQ(w.finished, c.finished);
    EXPECT_FALSE(w.port.isOpen());
    EXPECT_FALSE(w.port.isDraining());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Form1DialogTest,
    ::testing::Values(
        DialogCase { "PortError",
            [](DialogWindow& w) {
                auto* field = w.form->findChild<QLineEdit*>(QStringLiteral("Text4"));
                field->selectAll();
                QTest::keyClicks(field, "0");
                w.click("Command2");
            },
            "QMessageBox", [](QDialog& d) { static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click(); }, 1 },
        DialogCase { "FileDialog", [](DialogWindow& w) { w.click("Command1"); }, "QFileDialog",
            [](QDialog& d) { d.reject(); }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog shown while its window is still being placed (the start-up
// message about the outputs is shown right after the window) follows the
// window to its place: its frame is centred on the window's frame again.
TEST(Form1Dialogs, ADialogShownBeforeTheWindowSettlesEndsCentredOnIt)
{
    DialogWindow w;
    w.messages.showCritical("Ausgabe richtig?", "Diese Netzwerk-Ausgaben konnten nicht geöffnet werden:", [] {});
    ASSERT_EQ(w.dialogs().size(), 1);
    QPointer<QDialog> box = w.dialogs().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data()));
    const QPoint boxAt = box->frameGeometry().topLeft();

    w.form->move(w.form->pos() + QPoint(60, -45));

    auto offCentre
        = [&] { return (box->frameGeometry().center() - w.form->frameGeometry().center()).manhattanLength(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 2; })) << "off by " << offCentre();
    EXPECT_EQ(box->frameGeometry().topLeft(), boxAt + QPoint(60, -45));
    // A move the user makes to the dialog itself stands.
    box->move(box->pos() + QPoint(25, 0));
    QTest::qWait(20);
    EXPECT_EQ(box->frameGeometry().topLeft(), boxAt + QPoint(85, -45));
}

// Asked for a file again while one dialog is open (a second request that got
// past the blocked window), the open dialog stays the only one.
TEST(Form1Dialogs, LoadingAFileTwiceOpensOneDialog)
{
    DialogWindow w;
    w.transmission.loadFile();
    w.transmission.loadFile();
    EXPECT_EQ(w.form->findChildren<QFileDialog*>().size(), 1);
}

} // namespace
} // namespace korvane
