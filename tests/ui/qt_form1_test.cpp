/*
 * Drives Form1 against the rig's fakes: a timer fired by hand, a port that takes written bytes
 * only when drained, settings held as a string, and a scripted file dialog and message box. Each
 * test calls open() to build and show the window, then acts on widgets found by object name and
 * checks both the widgets and the WindowState they mirror. tick() stands for one period of the
 * pacing timer, so a transmission advances only as far as a test ticks it. Settings content must
 * be set before open(), because the window applies it while being built.
 */
#include "ui/form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/ui/form1_rig.h"
#include "ui/qt_text.h"

namespace korvane {
namespace {

// Form1Rig<> supplies `form`, `state`, `transmission` and the fakes used throughout.
class Form1Test : public ::testing::Test, protected testing::Form1Rig<> {
protected:
    void open()
    {
        // Settings are applied here, so tests set `settings.content` before calling open().
        create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <typename Widget> Widget* find(const char* name)
    {
        auto* w = form->findChild<Widget*>(QString::fromLatin1(name));
        // Reports the missing name without stopping the test.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // One tick of the pacing timer, then the port takes what was written
    // and reports what it has to (a close) from its event loop.
    void tick()
    {
        // The order matters: firing writes a cycle, drain() lets the port take it, deliver() then
        // runs what the port reports, such as the close that follows Stop and brings Send back.
        ASSERT_TRUE(timer.fire());
        port.drain();
        port.deliver();
    }

    bool logShows(const std::string& text)
    {
        // Waits (Qt's default 5 s) because repaints of the log are gathered and land at a later
        // refresh; logText is the form in which the field shows the state's text.
        return QTest::qWaitFor([&] { return find<QPlainTextEdit>("Text1")->toPlainText() == widgets::logText(text); });
    }
};

TEST_F(Form1Test, StartsWithTheInitialCaptionsTextsAndVisibility)
{
    open();

    EXPECT_EQ(form->windowTitle(), "lumatrek - Korvane");
    struct Shown {
        const char* name;
        const char* text;
        bool visible;
    };
    // Stop starts hidden; it later takes Send's place.
    for (const auto& b : std::vector<Shown> { { "Command1", "Datei laden", true }, { "Command2", "Senden", true },
             { "Command3", "Beenden", true }, { "Command4", "Stop", false } }) {
        auto* button = find<QPushButton>(b.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.name;
        EXPECT_EQ(button->isVisible(), b.visible) << b.name;
    }
    // Label1 and the overload notice stay hidden until a file is chosen or the line falls behind.
    for (const auto& l : std::vector<Shown> { { "Label1", "GPS Daten Datei", false }, { "Label2", "- km/h", true },
             { "Label3", "- Sat", true }, { "Label4", "Richtung: ", true }, { "Label5", "- m", true },
             { "Label6", "Empfang", true }, { "Label7", "Zeit", true }, { "Label8", "COM-Port", true },
             { "Label9", "ms/Data", true }, { "OverloadNotice", "Leitung überlastet", false } }) {
        auto* label = find<QLabel>(l.name);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
        EXPECT_EQ(label->isVisible(), l.visible) << l.name;
    }
    // Default position, port 1 and a 500 ms interval.
    for (const auto& t : std::vector<Shown> { { "Text2", "N5352.082", true }, { "Text3", "E01043.120", true },
             { "Text4", "1", true }, { "Text5", "500", true } }) {
        EXPECT_EQ(find<QLineEdit>(t.name)->text(), QString::fromUtf8(t.text)) << t.name;
    }
    auto* log = find<QPlainTextEdit>("Text1");
    EXPECT_EQ(log->toPlainText(), "GPS Daten");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The log is a grey, read-only field with no scroll bars.
    EXPECT_EQ(log->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(form->windowIcon().isNull());
}

TEST_F(Form1Test, IsAFixedDialogWithoutMinimizeAndMaximize)
{
    open();

    EXPECT_EQ(form->size(), QSize(508, 284));
    // Equal minimum and maximum sizes keep the 508×284 window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    auto flags = form->windowFlags();
    // WindowType_Mask keeps only the window type bits, leaving out the button hints checked below.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(Form1Test, LabelsShowTheirColoursAlignmentAndFont)
{
    open();
    struct Look {
        const char* name;
        QColor colour;
        Qt::Alignment horizontal;
    };
    for (const auto& l :
        std::vector<Look> { { "Label1", QColor(0xC0, 0xC0, 0xC0), Qt::AlignLeft },
            { "Label7", QColor(0xFF, 0, 0), Qt::AlignHCenter }, { "Label5", QColor(0xFF, 0xFF, 0xFF), Qt::AlignRight },
            { "Label3", QColor(0xFF, 0xFF, 0xFF), Qt::AlignRight }, { "Label2", QColor(0xFF, 0xFF, 0), Qt::AlignRight },
            { "Label4", QColor(0xFF, 0xFF, 0xFF), Qt::AlignHCenter },
            { "Label6", QColor(0, 0xFF, 0xFF), Qt::AlignHCenter }, { "Label8", QColor(0, 0, 0), Qt::AlignLeft } }) {
        auto* label = find<QLabel>(l.name);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), l.colour) << l.name;
        // Only the horizontal part is compared; vertical alignment is left free.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, l.horizontal) << l.name;
        EXPECT_FALSE(label->autoFillBackground()) << l.name << " must let the picture show through";
    }
    EXPECT_TRUE(find<QLabel>("Label1")->font().bold());
    EXPECT_FALSE(find<QLabel>("Label2")->font().bold());
}

TEST_F(Form1Test, ScrollBarsTakeTheirRangesStepsAndDirectionFromTheState)
{
    open();
    struct Bar {
        const char* name;
        // A reference into `state`, so the widget is compared with the live model values.
        const ScrollBar& value;
        Qt::Orientation orientation;
    };
    for (const auto& b : std::vector<Bar> { { "HScroll1", state.hScroll1, Qt::Horizontal },
             { "HScroll2", state.hScroll2, Qt::Horizontal }, { "VScroll1", state.vScroll1, Qt::Vertical },
             { "VScroll2", state.vScroll2, Qt::Vertical }, { "VScroll3", state.vScroll3, Qt::Vertical },
             { "VScroll4", state.vScroll4, Qt::Vertical } }) {
        auto* bar = find<QScrollBar>(b.name);
        EXPECT_EQ(bar->orientation(), b.orientation) << b.name;
        EXPECT_EQ(bar->minimum(), b.value.min()) << b.name;
        EXPECT_EQ(bar->maximum(), b.value.max()) << b.name;
        EXPECT_EQ(bar->value(), b.value.value()) << b.name;
        EXPECT_EQ(bar->singleStep(), 1) << b.name;
        // The page step comes from the state's large step, while the single step is always 1.
        EXPECT_EQ(bar->pageStep(), b.value.largeStep()) << b.name;
        EXPECT_FALSE(bar->invertedAppearance()) << b.name << ": the minimum lies at the top or left";
    }
}

TEST_F(Form1Test, UserEditsAndMovesReachTheState)
{
    open();
    auto* latitude = find<QLineEdit>("Text2");
    latitude->selectAll();
    QTest::keyClicks(latitude, "S1234.5");
    auto* interval = find<QLineEdit>("Text5");
    interval->selectAll();
    QTest::keyClicks(interval, "1000");
    // HScroll1 starts at 179 with a large step of 45, so one page step gives 224.
    find<QScrollBar>("HScroll1")->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // VScroll1 starts at 220; one single step down gives 219.
    find<QScrollBar>("VScroll1")->triggerAction(QAbstractSlider::SliderSingleStepSub);

    EXPECT_EQ(state.text2.get(), "S1234.5");
    EXPECT_EQ(state.text5.get(), "1000");
    EXPECT_EQ(state.hScroll1.value(), 179 + 45);
    EXPECT_EQ(state.vScroll1.value(), 219);
}

TEST_F(Form1Test, StateChangesShowInTheOneWidgetThatChanged)
{
    open();
    state.text3.set("W00012.345");
    state.vScroll2.set(3);
    state.label7.set("12:35:19");
    state.label4.set("Richtung: 360°");

    EXPECT_EQ(find<QLineEdit>("Text3")->text(), "W00012.345");
    EXPECT_EQ(find<QScrollBar>("VScroll2")->value(), 3);
    EXPECT_EQ(find<QLabel>("Label7")->text(), "12:35:19");
    EXPECT_EQ(find<QLabel>("Label4")->text(), QString::fromUtf8("Richtung: 360°"));
    // Showing a state change must not echo back through the widget's edit signal and overwrite
    // other fields.
    EXPECT_EQ(state.text2.get(), "N5352.082") << "showing a change must not write back";
}

TEST_F(Form1Test, APositionLongerThanItsFieldShowsFromItsHemisphereLetter)
{
    open();
    state.text2.set("N4739.718901234");
    state.text3.set("W12219.583621234");
    // Cursor at 0 keeps the start of an overlong text, and so the hemisphere letter, in view.
    EXPECT_EQ(find<QLineEdit>("Text2")->cursorPosition(), 0);
    EXPECT_EQ(find<QLineEdit>("Text3")->cursorPosition(), 0);
}

TEST_F(Form1Test, PortFieldAndSpinArrowsFollowEachOther)
{
    open();
    auto* field = find<QLineEdit>("Text4");
    auto* arrows = find<QScrollBar>("VScroll4");
    const QColor normal = field->palette().color(QPalette::Text);

    field->selectAll();
    QTest::keyClicks(field, "7");
    // The arrows run opposite to the port: value = 16 - port, so 7 gives 9.
    EXPECT_EQ(state.vScroll4.value(), 9);
    EXPECT_EQ(arrows->value(), 9);

    // The bar is vertical and not inverted, so SingleStepSub is the upper arrow: 9 becomes 8, and
    // 16 - 8 is port 8.
    arrows->triggerAction(QAbstractSlider::SliderSingleStepSub); // the upper arrow
    EXPECT_EQ(field->text(), "8");
    EXPECT_EQ(state.text4.get(), "8");

    // The minimum value 1 means port 15, and the maximum 15 means port 1.
    arrows->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(field->text(), "15");
    arrows->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(field->text(), "1");

    // Not a port: the arrows stay, the entry shows red.
    field->selectAll();
    QTest::keyClicks(field, "20");
    EXPECT_EQ(state.text4.get(), "20");
    // Typing "2" set the arrows to 14; "20" is outside 1..15, so they stay at 14.
    EXPECT_EQ(arrows->value(), 14) << "the \"2\" typed first moved it; \"20\" cannot";
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0xFF, 0, 0));

    field->selectAll();
    QTest::keyClicks(field, "3");
    EXPECT_EQ(arrows->value(), 13);
    // A valid port puts the text colour back to the normal one captured before typing.
    EXPECT_EQ(field->palette().color(QPalette::Text), normal);
}

// Typed into the port field, each entry either opens the port its leading
// number rounds to (half to even) or takes the port error path; the field is
// red for exactly the latter.
TEST_F(Form1Test, APortEntryOpensItsPortOrTakesThePortErrorPathAndOnlyThatShowsRed)
{
    struct Case {
        const char* typed;
        int port; // 0: the port error path
    };
    // "3a" and "3," keep their leading 3; 2.5 and 3.5 round half to even, to 2 and 4; 0, 16, the
    // empty entry and "abc" are not ports.
    const Case cases[] = { { "3", 3 }, { "3a", 3 }, { "3,", 3 }, { "2.5", 2 }, { "3.5", 4 }, { "0", 0 }, { "16", 0 },
        { "", 0 }, { "abc", 0 } };
    open();
    auto* field = find<QLineEdit>("Text4");
    const QColor normal = field->palette().color(QPalette::Text);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Text4 \"") + c.typed + "\"");
        field->selectAll();
        // keyClicks with "" types nothing, so Backspace clears the selected text instead.
        if (*c.typed)
            QTest::keyClicks(field, c.typed);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        const QColor shown = field->palette().color(QPalette::Text);
        const int shownBefore = messages.shown;
        const int finishedBefore = finished;
        // Counters are captured and openDevice is cleared, so each case checks only what its own
        // click did.
        port.openDevice.clear();

        QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);

        if (c.port) {
            // The rig maps port n to "/dev/fake<n>".
            EXPECT_EQ(port.openDevice, "/dev/fake" + std::to_string(c.port));
            EXPECT_EQ(messages.shown, shownBefore);
            EXPECT_EQ(shown, normal);
            // Stop followed by one tick lets the last cycle go out and the close arrive, ending
            // the transmission.
            QTest::mouseClick(find<QPushButton>("Command4"), Qt::LeftButton);
            tick();
        } else {
            EXPECT_EQ(port.openDevice, "");
            EXPECT_EQ(messages.shown, shownBefore + 1);
            EXPECT_EQ(shown, QColor(0xFF, 0, 0));
        }
        // Ended, the line closed, the window idle again for the next entry.
        ASSERT_EQ(finished, finishedBefore + 1);
        ASSERT_FALSE(port.isDraining());
    }
}

TEST_F(Form1Test, AChosenFileDisablesTheFiveSimulationBarsAndShowsItsPath)
{
    open();
    const char* bars[] = { "VScroll1", "VScroll2", "VScroll3", "HScroll1", "HScroll2" };

    // A cancelled dialog answers nullopt: Label1 stays hidden and all bars stay enabled.
    dialog.answer = std::nullopt; // cancelled: nothing changes
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.title, "NMEA Datei öffnen");
    EXPECT_FALSE(find<QLabel>("Label1")->isVisible());
    for (const char* name : bars)
        EXPECT_TRUE(find<QScrollBar>(name)->isEnabled()) << name;

    const std::string path = "/home/user/logs/a very long directory name for a trip/along the coast/2004-10-10.nmea";
    dialog.answer = path;
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);

    for (const char* name : bars)
        EXPECT_FALSE(find<QScrollBar>(name)->isEnabled()) << name;
    // The port arrows are not simulation input and stay usable with a file.
    EXPECT_TRUE(find<QScrollBar>("VScroll4")->isEnabled());
    auto* label1 = find<QLabel>("Label1");
    EXPECT_TRUE(label1->isVisible());
    // The tooltip holds the whole path, however long.
    EXPECT_EQ(label1->toolTip(), QString::fromStdString(path));
}

// Where the playback stands shows in Label1's tooltip under the path; the
// label itself shows what it showed.
TEST_F(Form1Test, Label1sTooltipAddsThePlaybackLineAndRecordedTime)
{
    open();
    const std::string path = "/home/user/logs/2004-10-10.nmea";
    dialog.answer = path;
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    auto* label1 = find<QLabel>("Label1");
    const QString shown = label1->text();
    const QString qpath = QString::fromStdString(path);
    const struct {
        long line;
        const char* recorded;
        QString tip;
    } cases[] = {
        { 1234, "12:35:19", qpath + QStringLiteral("\nZeile 1234, Zeit 12:35:19") },
        { 5, "", qpath + QStringLiteral("\nZeile 5") },
        { 0, "", qpath },
    };
    for (const auto& c : cases) {
        form->showPlaybackPosition(c.line, c.recorded);
        EXPECT_EQ(label1->toolTip(), c.tip) << c.line;
        EXPECT_EQ(label1->text(), shown);
    }
    // Another file has no position until its playback begins.
    form->showPlaybackPosition(7, "00:00:01");
    dialog.answer = "/tmp/b.nmea";
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(label1->toolTip(), QStringLiteral("/tmp/b.nmea"));
}

TEST_F(Form1Test, TheLogKeepsItsRuleAndIsRepaintedAfterTheChanges)
{
    open();
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(timer.isActive());
    // Each tick writes one cycle of five sentences.
    for (int i = 0; i < 4; ++i)
        tick(); // four cycles of five sentences: far beyond 800 characters

    const std::string& log = state.text1.get();
    // The log is trimmed to logCapacity characters.
    EXPECT_EQ(log.size(), WindowState::logCapacity);
    // Newest first, so the log begins with the last sentence of the cycle.
    EXPECT_EQ(log.rfind("$GPGSA", 0), 0u) << "the newest sentence comes first";
    // Repaints are gathered: the field catches up at the next refresh.
    EXPECT_NE(find<QPlainTextEdit>("Text1")->toPlainText(), widgets::logText(log));
    EXPECT_TRUE(logShows(log));
    // Equal newline counts show that logText keeps the log's line breaks one for one.
    EXPECT_EQ(find<QPlainTextEdit>("Text1")->toPlainText().count('\n'), std::count(log.begin(), log.end(), '\n'));

    // The evaluation's results are shown, and the caption follows.
    EXPECT_EQ(find<QLabel>("Label2")->text(), QString::fromStdString(state.label2));
    EXPECT_NE(state.caption.get(), "lumatrek - Korvane");
    // The title follows the caption only after the event loop has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == widgets::qtText(state.caption); }));

    // For a look at the running window: KORVANE_WINDOW_SCREENSHOT=file.png
    if (const char* screenshot = std::getenv("KORVANE_WINDOW_SCREENSHOT")) {
        // Only when the environment variable is set; otherwise nothing is written.
        EXPECT_TRUE(form->grab().save(QString::fromLocal8Bit(screenshot)));
    }
}

TEST_F(Form1Test, ShowsWhatEachSentenceSaysWhileItIsOpen)
{
    open();
    // 250 on VScroll1 is the speed setting that stands still, shown as 0 km/h below.
    state.vScroll1.set(250); // standing still
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(timer.isActive());
    for (int i = 0; i < 3; ++i) {
        // One second per tick: Label7 reads 12:35:20, then :21, then :22.
        clock.advanceSeconds(1);
        tick();
        EXPECT_EQ(find<QLabel>("Label7")->text(), QString::fromStdString("12:35:2" + std::to_string(i)));
        EXPECT_EQ(find<QLabel>("Label2")->text(), " 0 km/h");
        EXPECT_EQ(find<QLabel>("Label3")->text(), "04 - Sat");
        // The field shows four decimals, "N5352.0820", while its default was "N5352.082".
        EXPECT_EQ(find<QLineEdit>("Text2")->text(), "N5352.0820") << "a receiver standing still stays put";
        EXPECT_EQ(find<QLineEdit>("Text3")->text(), "E01043.1200");
    }
    form.reset();
    // Destroying the form clears the reading callback, so the transmission stops calling into the
    // window.
    EXPECT_FALSE(transmission.onReading) << "a closed window is told nothing more";
}

TEST_F(Form1Test, AnOverloadedLineShowsTheNotice)
{
    open();
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    // The port never takes anything: from the second cycle on sentences are
    // held back.
    ASSERT_TRUE(timer.fire());
    // No drain between fires: the first cycle is still untaken, so the second is held back and the
    // line counts as overloaded.
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(state.lineOverloaded);
    EXPECT_TRUE(find<QLabel>("OverloadNotice")->isVisible());

    // The line keeps up again: the notice stays a few seconds, so that it
    // does not flicker on a line that is only just too slow.
    port.drain();
    ASSERT_TRUE(timer.fire());
    // One drained cycle is not enough; the notice waits out its hold time.
    EXPECT_TRUE(find<QLabel>("OverloadNotice")->isVisible());
    // After 3 s on the clock and another drained cycle, the notice goes.
    clock.advanceSeconds(3);
    port.drain();
    ASSERT_TRUE(timer.fire());
    ASSERT_FALSE(state.lineOverloaded);
    EXPECT_FALSE(find<QLabel>("OverloadNotice")->isVisible());
}

TEST_F(Form1Test, SendTurnsIntoStopAndBack)
{
    open();
    auto* send = find<QPushButton>("Command2");
    auto* stop = find<QPushButton>("Command4");

    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_FALSE(send->isVisible());
    EXPECT_TRUE(stop->isVisible());
    // Stop sits exactly where Send was.
    EXPECT_EQ(stop->geometry(), send->geometry());

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isVisible());
    EXPECT_FALSE(send->isVisible()) << "one more cycle goes out first";
    // The tick sends the last cycle and delivers the close, which brings Send back.
    tick();
    EXPECT_TRUE(send->isVisible());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Form1Test, PortErrorLeavesTheWindowIdle)
{
    open();
    auto* field = find<QLineEdit>("Text4");
    field->selectAll();
    // Port 0 is out of range, so Send takes the error path and shows the "Com-Port richtig?" box.
    QTest::keyClicks(field, "0");
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);

    EXPECT_EQ(messages.shown, 1);
    EXPECT_EQ(messages.title, "Com-Port richtig?");
    EXPECT_TRUE(find<QPushButton>("Command2")->isVisible());
    EXPECT_FALSE(find<QPushButton>("Command4")->isVisible());
}

TEST_F(Form1Test, LoadAppliesThePortAndPlaceFromTheSettingsFile)
{
    settings.content = "Port=12\r\nTopX=1500\r\nTopY=1200\r\n";
    open();

    EXPECT_EQ(find<QLineEdit>("Text4")->text(), "12");
    // Port 12 puts the arrows at 16 - 12 = 4.
    EXPECT_EQ(find<QScrollBar>("VScroll4")->value(), 4);
    // Stored places are 15 times the pixel position: 1500 and 1200 give 100 and 80.
    EXPECT_EQ(form->pos(), QPoint(100, 80));
}

TEST_F(Form1Test, LoadCentresTheWindowWithoutAFileOrWhenItsPlaceIsOffScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const char* file : { "", "TopX=999999\r\nTopY=999999\r\n" }) {
        // Reset for every pass, so the first pass runs with no settings file at all.
        settings.content.reset();
        if (*file)
            settings.content = file;
        open();
        // The frame is centred, as soon as the window system has added it
        // (the offscreen platform adds a thin one), not the client area.
        ASSERT_NE(form->frameGeometry().size(), form->size());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // A tolerance of 1 absorbs rounding when halving odd sizes.
            return (form->frameGeometry().center() - screen.center()).manhattanLength() <= 1;
        })) << file
            << " frame at " << form->frameGeometry().x() << "," << form->frameGeometry().y();
        // Destroyed so that the next pass builds and loads a fresh window.
        form.reset();
    }
}

TEST_F(Form1Test, QuitDuringATransmissionClosesThePortSavesTheSettingsAndEnds)
{
    // A key the window does not own, which must survive the save.
    settings.content = "COM4=/dev/ttyUSB1\r\n";
    open();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    auto* field = find<QLineEdit>("Text4");
    field->selectAll();
    QTest::keyClicks(field, "4");
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    tick();
    ASSERT_TRUE(port.isOpen());

    QTest::mouseClick(find<QPushButton>("Command3"), Qt::LeftButton);

    EXPECT_FALSE(port.isOpen());
    // The port is closed exactly once, even though both Quit and the end of the transmission close
    // it.
    EXPECT_EQ(port.closeCalls, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(form->isVisible());
    const std::string saved = settings.content.value_or("");
    // The port chosen here comes first, followed by the window place.
    EXPECT_EQ(saved.rfind("Port=4\r\nTopX=", 0), 0u) << saved;
    EXPECT_NE(saved.find("\r\nWinY="), std::string::npos) << saved;
    // 19 is the length of "COM4=/dev/ttyUSB1\r\n": the foreign entry is kept, at the end.
    EXPECT_EQ(saved.substr(saved.size() - 19), "COM4=/dev/ttyUSB1\r\n");

    // Closing again (the close box after Quit) does nothing more.
    form->close();
    // A second close must not emit unloaded again.
    EXPECT_EQ(unloaded.count(), 1);
}

TEST_F(Form1Test, TheCloseBoxDuringATransmissionDoesWhatQuitDoes)
{
    open();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    tick();

    form->close();

    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(unloaded.count(), 1);
    // The default port 1 is saved, just as Quit would save it.
    EXPECT_EQ(settings.content.value_or("").rfind("Port=1\r\n", 0), 0u);
}

TEST_F(Form1Test, QuitEndsCleanlyWhenTheSettingsCannotBeWritten)
{
    settings.content = "Port=9\r\n";
    settings.writable = false;
    open();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);

    form->quit();

    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(form->isVisible());
    // The store refused the write, so its content stays as loaded while the window still unloads
    // and hides.
    EXPECT_EQ(settings.content, "Port=9\r\n");
}

} // namespace
} // namespace korvane
