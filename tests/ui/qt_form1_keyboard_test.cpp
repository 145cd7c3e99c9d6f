// The window by keyboard alone, with keys delivered through the window
// system to whatever has the focus: Space and Enter press the focused
// button, the focus stays where Senden and Stop take turns, Tab visits the
// controls in the window's reading order, and the arrow and page keys move
// the focused scroll bar as its arrows and trough do.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/form1_rig.h"
#include "ui/focus_ring.h"

namespace korvane {
namespace {

class Form1KeyboardTest : public ::testing::Test, protected testing::Form1Rig<> {
protected:
    void SetUp() override
    {
        create();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    template <typename Widget = QWidget> Widget* find(const char* name)
    {
        auto* w = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString focused() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(none)");
    }
    // A key as the window system delivers it: to the focused control.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(form->windowHandle(), k, modifiers); }
    void tick()
    {
        ASSERT_TRUE(timer.fire());
        port.drain();
        port.deliver();
    }
    int cyclesSent() const
    {
        int n = 0;
        for (auto at = port.written.find("$GPVTG"); at != std::string::npos; at = port.written.find("$GPVTG", at + 1))
            ++n;
        return n;
    }
    bool shown(const char* name) { return find(name)->isVisible(); }
};

// Senden by Space, then Space again: the second press is Stop's, not
// Beenden's. Exactly one more cycle goes out, then Senden is back, with the
// focus, and the window is still there.
TEST_F(Form1KeyboardTest, SpaceAfterSendenPressesStop)
{
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    find("Command2")->setFocus();

    key(Qt::Key_Space);
    ASSERT_TRUE(port.isOpen());
    EXPECT_TRUE(shown("Command4"));
    EXPECT_EQ(focused(), "Command4");
    tick();
    tick();
    const int beforeStop = cyclesSent();
    ASSERT_GT(beforeStop, 0);

    key(Qt::Key_Space);
    EXPECT_EQ(unloaded.count(), 0) << "Space quit the program";
    EXPECT_TRUE(form->isVisible());
    // While stopping neither button shows; the focus waits for Senden.
    EXPECT_NE(focused(), "Command3");
    key(Qt::Key_Space); // lands nowhere: not on Beenden
    EXPECT_EQ(unloaded.count(), 0);
    for (int i = 0; i < 3 && !shown("Command2"); ++i)
        tick();

    EXPECT_EQ(cyclesSent(), beforeStop + 1);
    EXPECT_TRUE(shown("Command2"));
    EXPECT_FALSE(shown("Command4"));
    EXPECT_EQ(focused(), "Command2");
    EXPECT_FALSE(timer.fire()) << "nothing more is sent";
    EXPECT_EQ(unloaded.count(), 0);
}

class Form1EnterTest;

struct EnterCase {
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers; // the keypad's Enter comes with its flag
    std::function<void(Form1EnterTest&)> before;
    std::function<bool(Form1EnterTest&, int unloaded)> pressed;
};

// Enter (Return, or the keypad's Enter) presses the focused button.
class Form1EnterTest : public Form1KeyboardTest, public ::testing::WithParamInterface<EnterCase> {
public:
    using Form1KeyboardTest::dialog;
    using Form1KeyboardTest::find;
    using Form1KeyboardTest::focused;
    using Form1KeyboardTest::port;
    using Form1KeyboardTest::shown;
    using Form1KeyboardTest::transmission;
};

TEST_P(Form1EnterTest, PressesTheFocusedButton)
{
    const EnterCase& c = GetParam();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    if (c.before)
        c.before(*this);
    find(c.button)->setFocus();
    ASSERT_EQ(focused(), c.button);

    key(c.key, c.modifiers);

    EXPECT_TRUE(c.pressed(*this, unloaded.count()));
}

INSTANTIATE_TEST_SUITE_P(Buttons, Form1EnterTest,
    ::testing::ValuesIn(std::vector<EnterCase> {
        { "Command1", Qt::Key_Return, {}, nullptr, [](Form1EnterTest& t, int) { return t.dialog.shown == 1; } },
        { "Command1", Qt::Key_Enter, Qt::KeypadModifier, nullptr,
            [](Form1EnterTest& t, int) { return t.dialog.shown == 1; } },
        { "Command2", Qt::Key_Return, {}, nullptr,
            [](Form1EnterTest& t, int) { return t.port.isOpen() && t.focused() == "Command4"; } },
        { "Command2", Qt::Key_Enter, Qt::KeypadModifier, nullptr,
            [](Form1EnterTest& t, int) { return t.port.isOpen() && t.focused() == "Command4"; } },
        { "Command4", Qt::Key_Return, {}, [](Form1EnterTest& t) { t.transmission.send(); },
            [](Form1EnterTest& t, int unloaded) { return !t.shown("Command4") && t.port.isOpen() && unloaded == 0; } },
        { "Command3", Qt::Key_Return, {}, nullptr, [](Form1EnterTest&, int unloaded) { return unloaded == 1; } },
        { "Command3", Qt::Key_Enter, Qt::KeypadModifier, nullptr,
            [](Form1EnterTest&, int unloaded) { return unloaded == 1; } },
    }),
    [](const auto& info) {
        return std::string(info.param.button) + (info.param.key == Qt::Key_Enter ? "Enter" : "Return");
    });

// The focus starts on the latitude; Tab goes on in the window's reading
// order and round, Shift+Tab back; the read-only log is passed by. A
// button or scroll bar with the focus wears the ring.
TEST_F(Form1KeyboardTest, TabFollowsTheWindowsReadingOrder)
{
    const std::vector<QString> order { "Text2", "Text3", "VScroll3", "VScroll2", "HScroll1", "HScroll2", "VScroll1",
        "Text5", "Text4", "VScroll4", "Command2", "Command3", "Command1", "Text2" };
    auto* ring = form->findChild<widgets::FocusRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(focused(), order.front());
    EXPECT_FALSE(ring->isVisible());

    for (std::size_t i = 1; i < order.size(); ++i) {
        key(Qt::Key_Tab);
        ASSERT_EQ(focused(), order[i]) << "Tab number " << i;
        QWidget* control = QApplication::focusWidget();
        const bool ringed = qobject_cast<QPushButton*>(control) || qobject_cast<QScrollBar*>(control);
        EXPECT_EQ(ring->isVisible(), ringed) << order[i].toStdString();
        if (ringed) {
            EXPECT_EQ(ring->marked(), control);
            EXPECT_TRUE(ring->geometry().contains(control->geometry())) << order[i].toStdString();
            EXPECT_NE(ring->geometry(), control->geometry()) << "the ring shows outside the control";
        }
    }
    for (std::size_t i = order.size() - 1; i-- > 0;) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focused(), order[i]) << "Shift+Tab back to " << order[i].toStdString();
    }
}

struct BarKeyCase {
    const char* bar;
    Qt::Key key;
    int steps; // single steps; a page counts as the bar's page step
    bool page;
};

// Each scroll bar, focused, moves by the keys as by its own arrows (the
// upper or left one takes away) and by Page Up/Down as by its trough, and
// the value the window holds follows.
TEST_F(Form1KeyboardTest, ArrowAndPageKeysStepEachScrollBar)
{
    const std::vector<BarKeyCase> cases {
        { "VScroll1", Qt::Key_Down, 1, false },
        { "VScroll1", Qt::Key_Up, -1, false },
        { "VScroll2", Qt::Key_Down, 1, false },
        { "VScroll2", Qt::Key_Up, -1, false },
        { "VScroll3", Qt::Key_Down, 1, false },
        { "VScroll3", Qt::Key_Up, -1, false },
        { "VScroll4", Qt::Key_Down, 1, false },
        { "VScroll4", Qt::Key_Up, -1, false },
        { "HScroll1", Qt::Key_Right, 1, false },
        { "HScroll1", Qt::Key_Left, -1, false },
        { "HScroll2", Qt::Key_Right, 1, false },
        { "HScroll2", Qt::Key_Left, -1, false },
        { "VScroll1", Qt::Key_PageDown, 1, true },
        { "VScroll3", Qt::Key_PageUp, -1, true },
        { "HScroll1", Qt::Key_PageDown, 1, true },
        { "HScroll2", Qt::Key_PageUp, -1, true },
    };
    const std::vector<std::pair<const char*, const ScrollBar*>> model { { "VScroll1", &state.vScroll1 },
        { "VScroll2", &state.vScroll2 }, { "VScroll3", &state.vScroll3 }, { "VScroll4", &state.vScroll4 },
        { "HScroll1", &state.hScroll1 }, { "HScroll2", &state.hScroll2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bar) + " key " + std::to_string(c.key));
        auto* bar = find<QScrollBar>(c.bar);
        // From the middle, so that a step either way has room.
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
        const int start = bar->value();
        bar->setFocus();
        ASSERT_EQ(focused(), c.bar);

        key(c.key);

        const int step = c.page ? bar->pageStep() : bar->singleStep();
        EXPECT_EQ(bar->value(), start + c.steps * step);
        for (const auto& [name, value] : model) {
            if (std::string(name) == c.bar) {
                EXPECT_EQ(value->value(), bar->value()) << "the window's value follows";
            }
        }
    }
}

} // namespace
} // namespace korvane
