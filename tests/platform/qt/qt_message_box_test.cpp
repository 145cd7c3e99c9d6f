#include "platform/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

const std::string kTitle = "Com-Port richtig?";
const std::string kText = "Haben sie den richtigen Port gewählt? An den Com-Port konnte nicht gesendet werden. "
                          "Notfalls müssen sie andere Programme schließen oder den PC neustarten.";

// The ways a user gets rid of the box.
struct Dismissal {
    const char* name;
    std::function<void(QMessageBox&)> dismiss;
};

// The case's name stands for it in test listings.
void PrintTo(const Dismissal& c, std::ostream* os)
{
    *os << c.name;
}

class QtMessageBoxTest : public ::testing::TestWithParam<Dismissal> { };

TEST_P(QtMessageBoxTest, ShowsACriticalBoxWithOkAndReportsItsCloseOnce)
{
    QWidget window;
    window.show();
    QtMessageBox messages(&window);
    int closed = 0;

    messages.showCritical(kTitle, kText, [&] { ++closed; });

    // Shown without blocking: we are back before anyone has closed it.
    EXPECT_EQ(closed, 0);
    QPointer<QMessageBox> box = window.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle().toStdString(), kTitle);
    EXPECT_EQ(box->text().toStdString(), kText);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);

    GetParam().dismiss(*box);
    EXPECT_TRUE(testing::waitFor([&] { return closed > 0 && box.isNull(); }));
    QTest::qWait(20);
    EXPECT_EQ(closed, 1);
}

// A problem is worded as the window has always worded it: the port's
// German text, whatever device and reason the problem names.
TEST(QtMessageBoxProblemTest, ShowsTheGermanDialogOfTheProblem)
{
    QWidget window;
    window.show();
    QtMessageBox messages(&window);
    int closed = 0;

    messages.showProblem(
        { Problem::Kind::PortNotOpened, "/dev/nonexistent", "No such file or directory" }, [&] { ++closed; });

    QPointer<QMessageBox> box = window.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle().toStdString(), kTitle);
    EXPECT_EQ(box->text().toStdString(), kText);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(testing::waitFor([&] { return closed == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Dismissals, QtMessageBoxTest,
    ::testing::Values(Dismissal { "OkButton", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); } },
        Dismissal { "EscapeKey", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); } },
        Dismissal { "CloseBox", [](QMessageBox& box) { box.close(); } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvane::platform
