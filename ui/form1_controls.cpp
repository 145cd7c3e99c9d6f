#include "ui/form1_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "state/window_state.h"
#include "ui/caption_label.h"
#include "ui/command_button.h"
#include "ui/keyed_scroll_bar.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

namespace korvane::widgets {
namespace {

const QColor silver(0xC0, 0xC0, 0xC0);

QPushButton* button(QWidget& form, const char* name, const char* caption, QRect place)
{
    auto* b = new CommandButton(QString::fromUtf8(caption), &form);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

QLineEdit* textField(QWidget& form, const char* name, const std::string& text, QRect place)
{
    auto* t = new QLineEdit(qtText(text), &form);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(place);
    // The fields are only 19 pixels high: the default margins would hide the
    // text.
    t->setTextMargins(0, 0, 0, 0);
    return t;
}

QScrollBar* scrollBar(QWidget& form, const char* name, Qt::Orientation orientation, const ScrollBar& value, QRect place)
{
    // Vertical bars have their minimum at the top, as Qt's do.
    auto* s = new KeyedScrollBar(orientation, &form);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(value.min(), value.max());
    s->setSingleStep(1);
    s->setPageStep(value.largeStep());
    s->setValue(value.value());
    s->setGeometry(place);
    // Reached by Tab as well as by the mouse; the arrow keys step as the
    // arrows do, Page Up and Page Down as a click in the trough does.
    s->setFocusPolicy(Qt::StrongFocus);
    return s;
}

// Labels draw no background, so the picture shows through; their text
// starts at the top, as a label's does.
CaptionLabel* label(QWidget& form, const char* name, const QString& caption, QRect place, Qt::Alignment horizontal,
    QColor colour, const QFont& font)
{
    auto* l = new CaptionLabel(caption, &form);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setAlignment(horizontal | Qt::AlignTop);
    l->setAutoFillBackground(false);
    if (colour.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
    l->setFont(font);
    return l;
}

// A label whose caption the window replaces while it runs, with the widest
// captions it is made for.
CaptionLabel* changingLabel(QWidget& form, const char* name, const std::string& caption, QRect place,
    Qt::Alignment horizontal, QColor colour, QStringList widest)
{
    auto* l = label(form, name, qtText(caption), place, horizontal, colour, form.font());
    widest << l->text();
    l->fitCaptionsOf(widest, CaptionLabel::Captions::Changing);
    return l;
}

// A caption that never changes, outlined so that it reads on any part of
// the picture.
CaptionLabel* fixedLabel(QWidget& form, const char* name, const char* caption, QRect place, Qt::Alignment horizontal,
    QColor colour, QColor halo, const QFont& font)
{
    auto* l = label(form, name, QString::fromUtf8(caption), place, horizontal, colour, font);
    l->setHalo(halo);
    l->fitCaptionsOf({ l->text() }, CaptionLabel::Captions::Fixed);
    return l;
}

// Black captions get a light outline, light ones a dark one: the picture
// behind them has both dark space and bright clouds.
const QColor lightHalo(0xFF, 0xFF, 0xFF, 0xD0);
const QColor darkHalo(0, 0, 0, 0xD0);

} // namespace

Form1Controls createForm1Controls(QWidget& form, const WindowState& state)
{
    Form1Controls c;
    // Created in the order they stack: a later control lies above.
    c.command1 = button(form, "Command1", "Datei laden", rectFromTwips(180, 135, 1095, 465));

    QFont bold = form.font();
    bold.setBold(true);
    // The file's path keeps to its one line: its middle gives way.
    c.label1
        = label(form, "Label1", qtText(state.label1), rectFromTwips(1395, 135, 4515, 195), Qt::AlignLeft, silver, bold);
    c.label1->fitCaptionsOf({ c.label1->text() }, CaptionLabel::Captions::Changing);
    c.label1->setVisible(state.label1Visible);

    c.label7 = changingLabel(form, "Label7", state.label7, rectFromTwips(4455, 450, 960, 240), Qt::AlignHCenter,
        QColor(0xFF, 0, 0), { "23:59:59" });
    // Where the drawing lets one control cover part of another, the lower
    // one ends where the upper begins, so that nothing is hidden and each
    // caption is fitted to the part that shows: Label5 and Label2 were drawn
    // 240 high, into the tops of VScroll3 and VScroll1; Label8 780 wide,
    // under the left edge of Text4.
    c.label5 = changingLabel(form, "Label5", state.label5, rectFromTwips(1935, 495, 735, 225), Qt::AlignRight,
        QColor(Qt::white), { "-2000 M" });
    c.label3 = changingLabel(form, "Label3", state.label3, rectFromTwips(2925, 495, 645, 195), Qt::AlignRight,
        QColor(Qt::white), { "12 - Sat" });
    c.label2 = changingLabel(form, "Label2", state.label2, rectFromTwips(6300, 495, 825, 225), Qt::AlignRight,
        QColor(0xFF, 0xFF, 0), { " 250 km/h" });
    c.text2 = textField(form, "Text2", state.text2, rectFromTwips(180, 720, 1050, 285));
    c.vScroll3 = scrollBar(form, "VScroll3", Qt::Vertical, state.vScroll3, rectFromTwips(2250, 720, 285, 1185));
    c.vScroll2 = scrollBar(form, "VScroll2", Qt::Vertical, state.vScroll2, rectFromTwips(3105, 720, 285, 1185));
    c.label4 = changingLabel(form, "Label4", state.label4, rectFromTwips(3960, 720, 1950, 195), Qt::AlignHCenter,
        QColor(Qt::white), { QString::fromUtf8("Richtung: 359.9°") });
    c.vScroll1 = scrollBar(form, "VScroll1", Qt::Vertical, state.vScroll1, rectFromTwips(6525, 720, 285, 1185));
    c.hScroll1 = scrollBar(form, "HScroll1", Qt::Horizontal, state.hScroll1, rectFromTwips(3645, 990, 2580, 285));
    c.text3 = textField(form, "Text3", state.text3, rectFromTwips(180, 1125, 1050, 285));
    c.label6 = changingLabel(form, "Label6", state.label6, rectFromTwips(4005, 1350, 1905, 240), Qt::AlignHCenter,
        QColor(0, 0xFF, 0xFF), { "sehr guter Empfang", "schlechter Empfang" });
    // The readings are read side by side: one size for all.
    CaptionLabel::fitAlike({ c.label2, c.label3, c.label4, c.label5, c.label6, c.label7 });
    c.hScroll2 = scrollBar(form, "HScroll2", Qt::Horizontal, state.hScroll2, rectFromTwips(4005, 1620, 1905, 285));
    c.label9 = fixedLabel(form, "Label9", "ms/Data", rectFromTwips(180, 1935, 690, 240), Qt::AlignLeft,
        form.palette().color(QPalette::WindowText), lightHalo, form.font());
    // Drawn 285 high, a pixel into the top of Text4 and VScroll4.
    c.text5 = textField(form, "Text5", state.text5, rectFromTwips(900, 1935, 555, 270));

    c.text1 = new QPlainTextEdit(logText(state.text1), &form);
    c.text1->setObjectName(QStringLiteral("Text1"));
    c.text1->setGeometry(rectFromTwips(1530, 2115, 5910, 1635));
    c.text1->setReadOnly(true);
    c.text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette logColours = c.text1->palette();
    logColours.setColor(QPalette::Base, silver);
    c.text1->setPalette(logColours);
    // The log can be selected with the mouse, but Tab passes it by: there is
    // nothing to type there.
    c.text1->setFocusPolicy(Qt::ClickFocus);
    c.text1->setTabChangesFocus(true);

    c.label8 = fixedLabel(form, "Label8", "COM-Port", rectFromTwips(180, 2250, 720, 195), Qt::AlignLeft,
        QColor(Qt::black), lightHalo, form.font());
    c.text4 = textField(form, "Text4", state.text4, rectFromTwips(900, 2205, 285, 285));
    c.vScroll4 = scrollBar(form, "VScroll4", Qt::Vertical, state.vScroll4, rectFromTwips(1215, 2205, 240, 285));
    c.command2 = button(form, "Command2", "Senden", rectFromTwips(180, 2610, 1095, 420));
    c.command4 = button(form, "Command4", "Stop", rectFromTwips(180, 2610, 1095, 420));
    c.command2->setVisible(state.command2Visible);
    c.command4->setVisible(state.command4Visible);
    c.command3 = button(form, "Command3", "Beenden", rectFromTwips(180, 3150, 1095, 420));

    // Below the log, right-aligned, where nothing else lies; bold and as
    // large as its line allows, for it warns of sentences held back.
    QFont notice = bold;
    notice.setPixelSize(pixelsFromTwips(240));
    c.overloadNotice = fixedLabel(form, "OverloadNotice", "Leitung überlastet", rectFromTwips(1530, 3795, 5910, 240),
        Qt::AlignRight, QColor(0xFF, 0xA5, 0x00), darkHalo, notice);
    c.overloadNotice->setToolTip(QString::fromUtf8(
        "Die Leitung nimmt nicht alles auf, was gesendet werden soll: ganze Sätze werden zurückgehalten."));
    c.overloadNotice->setVisible(state.lineOverloaded);

    for (auto* bar : { c.vScroll1, c.vScroll2, c.vScroll3, c.hScroll1, c.hScroll2 })
        bar->setEnabled(state.simulationScrollBarsEnabled);
    setKeyboardOrder(c);
    return c;
}

std::vector<QWidget*> keyboardOrder(const Form1Controls& c)
{
    return { c.command1, c.text2, c.text3, c.vScroll3, c.vScroll2, c.hScroll1, c.hScroll2, c.vScroll1, c.text5, c.text4,
        c.vScroll4, c.command2, c.command4, c.command3 };
}

void setKeyboardOrder(const Form1Controls& c)
{
    const auto order = keyboardOrder(c);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace korvane::widgets
