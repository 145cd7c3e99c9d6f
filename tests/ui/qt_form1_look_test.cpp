// How the window reads: every caption drawn whole inside its label, a long
// file path kept to its line, and the controls laid out without overlap.
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/ui/form1_rig.h"

namespace korvane {
namespace {

class Form1LookTest : public ::testing::Test, protected testing::Form1Rig<> {
protected:
    void SetUp() override
    {
        create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QLabel* label(const char* name) { return form->findChild<QLabel*>(QString::fromLatin1(name)); }
};

// Where a label's own drawing leaves paint, on a transparent ground: the
// picture behind it is not part of it.
struct Ink {
    QRect box; // empty when nothing was drawn
    bool touchesEdge = false;
};

Ink inkOf(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                ink.box |= QRect(x, y, 1, 1);
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    ink.touchesEdge = true;
            }
    return ink;
}

// Each label with its caption at start and the widest ones the evaluation
// and the transmission put there.
TEST_F(Form1LookTest, EveryCaptionIsDrawnWholeInsideItsLabel)
{
    struct Caption {
        const char* label;
        const char* text;
    };
    const Caption captions[] = {
        { "Label1", "GPS Daten Datei" },
        { "Label1", "/home/benutzer/Aufzeichnungen/eine sehr lange Fahrt entlang der Küste/2004-10-10 Tag 1.nmea" },
        { "Label2", "- km/h" },
        { "Label2", " 250 km/h" },
        { "Label3", "- Sat" },
        { "Label3", "12 - Sat" },
        { "Label4", "Richtung: " },
        { "Label4", "Richtung: 359.9°" },
        { "Label5", "- m" },
        { "Label5", "-2000 M" },
        { "Label6", "Empfang" },
        { "Label6", "sehr guter Empfang" },
        { "Label6", "schlechter Empfang" },
        { "Label7", "Zeit" },
        { "Label7", "23:59:59" },
        { "Label8", "COM-Port" },
        { "Label9", "ms/Data" },
        { "OverloadNotice", "Leitung überlastet" },
    };
    state.label1Visible.set(true);
    state.lineOverloaded.set(true);
    for (const auto& c : captions) {
        SCOPED_TRACE(std::string(c.label) + " \"" + c.text + "\"");
        QLabel* l = label(c.label);
        ASSERT_NE(l, nullptr);
        if (std::string(c.label) == "Label1")
            state.label1.set(c.text);
        else
            l->setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(l->isVisible());

        const Ink ink = inkOf(*l);
        ASSERT_FALSE(ink.box.isEmpty()) << "nothing drawn";
        EXPECT_FALSE(ink.touchesEdge) << "ink " << ink.box.x() << "," << ink.box.y() << " " << ink.box.width() << "x"
                                      << ink.box.height() << " in " << l->width() << "x" << l->height();
        // A caption cut off between two letters need not touch the edge, but
        // it leaves less ink than the whole text has (the font's measure of
        // the whole may be a pixel or two generous; a letter is more).
        const QRect whole = l->fontMetrics().tightBoundingRect(l->text().trimmed());
        EXPECT_GE(ink.box.width(), whole.width() - 2) << "cut short: " << l->text().toStdString();
        EXPECT_GE(ink.box.height(), whole.height() - 2) << "cut short: " << l->text().toStdString();
    }
}

// The outlined captions stay readable even on a ground of their own colour,
// the worst the picture can put behind them.
TEST_F(Form1LookTest, OutlinedCaptionsReadOnAGroundOfTheirOwnColour)
{
    state.lineOverloaded.set(true);
    for (const char* name : { "Label8", "Label9", "OverloadNotice" }) {
        SCOPED_TRACE(name);
        QLabel* l = label(name);
        ASSERT_NE(l, nullptr);
        const QColor own = l->palette().color(l->foregroundRole());
        QImage image(l->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(own);
        l->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int standingOut = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int difference = std::abs(c.red() - own.red()) + std::abs(c.green() - own.green())
                    + std::abs(c.blue() - own.blue());
                if (difference > 255)
                    ++standingOut;
            }
        // A caption's outline alone covers far more than a few dozen pixels.
        EXPECT_GT(standingOut, 40) << l->text().toStdString();
    }
}

// A long path keeps to the file label's line: its middle gives way, its file
// name shows, and the whole path is the tooltip.
TEST_F(Form1LookTest, ALongFilePathShowsItsStartAndFileNameOnOneLine)
{
    const QString path = QString::fromUtf8(
        "/home/benutzer/Aufzeichnungen/eine sehr lange Fahrt entlang der Küste/noch ein Ordner/2004-10-10 Tag 1.nmea");
    dialog.answer = path.toStdString();
    transmission.loadFile();

    QLabel* l = label("Label1");
    ASSERT_TRUE(l->isVisible());
    EXPECT_EQ(l->toolTip(), path);
    EXPECT_TRUE(l->text().startsWith(QStringLiteral("/home/"))) << l->text().toStdString();
    EXPECT_TRUE(l->text().endsWith(QStringLiteral("2004-10-10 Tag 1.nmea"))) << l->text().toStdString();
    EXPECT_TRUE(l->text().contains(QChar(0x2026))) << "the middle is left out";
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
    EXPECT_EQ(l->height(), 13) << "one line";
    EXPECT_FALSE(l->wordWrap());

    // A file name too long for the line alone gives way in its middle too.
    const std::string longName = "/logs/" + std::string(200, 'n') + ".nmea";
    dialog.answer = longName;
    transmission.loadFile();
    EXPECT_TRUE(l->text().endsWith(QStringLiteral("n.nmea"))) << l->text().toStdString();
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
    EXPECT_EQ(l->toolTip(), QString::fromStdString(longName));

    // A short one shows whole.
    dialog.answer = "/tmp/a.nmea";
    transmission.loadFile();
    EXPECT_EQ(l->text(), QStringLiteral("/tmp/a.nmea"));
    EXPECT_EQ(l->toolTip(), QStringLiteral("/tmp/a.nmea"));
}

// The readings are read side by side, so they share one size, whatever
// size each alone would fit: at a scale of 1.5 or 2 (QT_SCALE_FACTOR) the
// wide ones ("-2000 M", "250 km/h") used to come out larger than the rest.
TEST_F(Form1LookTest, TheReadingsShareOneCaptionSize)
{
    std::vector<int> sizes;
    for (const char* name : { "Label2", "Label3", "Label4", "Label5", "Label6", "Label7" })
        sizes.push_back(QFontInfo(label(name)->font()).pixelSize());
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), sizes.front()), static_cast<long>(sizes.size()))
        << "Label2 to Label7: " << ::testing::PrintToString(sizes);
}

// Every control lies inside the client area and none covers another, also
// with a long file path and the overload notice showing; only Send and Stop
// share their place, as they take turns.
TEST_F(Form1LookTest, ControlsLieInsideTheClientAreaAndNoneCoversAnother)
{
    const QStringList expected { "Command1", "Command2", "Command3", "Command4", "Text1", "Text2", "Text3", "Text4",
        "Text5", "HScroll1", "HScroll2", "VScroll1", "VScroll2", "VScroll3", "VScroll4", "Label1", "Label2", "Label3",
        "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "OverloadNotice" };
    EXPECT_EQ(form->rect(), QRect(0, 0, 7620 / 15, 4260 / 15));
    for (bool busy : { false, true }) {
        SCOPED_TRACE(busy ? "with a long path and the notice" : "at start");
        if (busy) {
            dialog.answer = std::string(300, 'x') + "/2004-10-10.nmea";
            transmission.loadFile();
            state.lineOverloaded.set(true);
        }
        std::vector<QWidget*> controls;
        for (auto* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->objectName().isEmpty())
                controls.push_back(w);
        QStringList names;
        for (auto* w : controls)
            names << w->objectName();
        names.sort();
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        EXPECT_EQ(names, sortedExpected);

        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect r = controls[i]->geometry();
            EXPECT_FALSE(r.isEmpty()) << controls[i]->objectName().toStdString();
            EXPECT_TRUE(form->rect().contains(r)) << controls[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                QStringList pair { controls[i]->objectName(), controls[j]->objectName() };
                pair.sort();
                if (pair == QStringList { "Command2", "Command4" }) {
                    EXPECT_EQ(r, controls[j]->geometry()) << "Send and Stop share one place";
                    continue;
                }
                EXPECT_FALSE(r.intersects(controls[j]->geometry()))
                    << pair[0].toStdString() << " and " << pair[1].toStdString() << " overlap";
            }
        }
    }
}

} // namespace
} // namespace korvane
