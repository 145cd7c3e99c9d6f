#include "ui/form1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <utility>

#include "nmea/position_entry.h"
#include "platform/settings_store.h"
#include "settings/settings_file.h"
#include "state/port_pair.h"
#include "transmission/transmission.h"
#include "ui/caption_label.h"
#include "ui/focus_ring.h"
#include "ui/initial_captions.h"
#include "ui/qt_text.h"
#include "ui/reading_display.h"
#include "ui/twips.h"

// The pictures are compiled into the library; a static library needs its
// resources registered by hand, outside any namespace.
static void registerArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

namespace korvane {
namespace {

// The client area: 7620 × 4260 twips.
const QSize clientSize(widgets::pixelsFromTwips(7620), widgets::pixelsFromTwips(4260));

TwipsRect twipsFromPixels(const QRect& r)
{
    return { r.x() * twipsPerPixel, r.y() * twipsPerPixel, r.width() * twipsPerPixel, r.height() * twipsPerPixel };
}

ScreenLayout currentScreens()
{
    ScreenLayout layout;
    // Without any screen (should not happen) a common one is assumed.
    layout.primary = { 0, 0, 1024 * twipsPerPixel, 768 * twipsPerPixel };
    if (auto* primary = QGuiApplication::primaryScreen())
        layout.primary = twipsFromPixels(primary->geometry());
    for (auto* screen : QGuiApplication::screens())
        layout.available.push_back(twipsFromPixels(screen->availableGeometry()));
    if (layout.available.empty())
        layout.available.push_back(layout.primary);
    return layout;
}

// No exception may leave an event handler: a step that throws is skipped.
template <typename Step> void ignoringFailure(Step&& step)
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

void setBarQuietly(QScrollBar* bar, int value)
{
    QSignalBlocker quiet(bar);
    bar->setValue(value);
}

void setTextQuietly(QLineEdit* field, const std::string& text)
{
    QString shown = widgets::qtText(text);
    if (field->text() == shown)
        return; // keeps the cursor where the user left it
    QSignalBlocker quiet(field);
    // A position longer than its field shows from its hemisphere letter on,
    // unless the user is typing there (the field has the focus from the
    // start, so the focus alone does not say so).
    const bool typing = field->hasFocus() && field->isModified();
    field->setText(shown);
    if (!typing)
        field->setCursorPosition(0);
}

// A position entry the cycle cannot read shows in red, as the port field
// does; the cycle then goes on from the last position it sent.
void markPositionEntry(QLineEdit* field, bool readable, const QColor& normal)
{
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, readable ? normal : QColor(0xFF, 0, 0));
    field->setPalette(colours);
}

} // namespace

Form1::Form1(WindowState& state, Transmission& transmission, platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , state_(state)
    , transmission_(transmission)
    , settings_(settings)
{
    registerArtwork();
    setObjectName(QStringLiteral("Form1"));
    // The layout was drawn for 8.25-point "MS Sans Serif", a narrow face;
    // where it is missing a sans serif of like width stands in, before the
    // system's own (often too wide for the small fields).
    QFont designFont(QStringList { QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed"),
        font().family() });
    designFont.setPointSizeF(8.25);
    setFont(designFont);
    setFixedSize(clientSize);
    showInitialCaptions(state_);
    setWindowTitle(widgets::qtText(state_.caption));
    setWindowIcon(QIcon(QStringLiteral(":/korvane/icon.png")));
    background_.load(QStringLiteral(":/korvane/background.png"));

    controls_ = widgets::createForm1Controls(*this, state_);
    new widgets::FocusRing(*this);
    // The first thing a user sets is the position.
    controls_.text2->setFocus();
    showPortEntry();
    displayRefresh_.setSingleShot(true);
    displayRefresh_.setInterval(displayRefreshMs);
    connect(&displayRefresh_, &QTimer::timeout, this, &Form1::refreshDisplay);
    connectControls();
    subscription_ = state_.subscribe([this](Control changed) { mirror(changed); });
    transmission_.onReading = [this](const nmea::Reading& reading) { showReading(reading, state_); };
    loadSettings();
}

void Form1::showPlaybackPosition(long line, const std::string& recorded)
{
    playbackLine_ = line;
    playbackRecorded_ = recorded;
    showLabel1Tip();
}

void Form1::showLabel1Tip()
{
    QString tip = widgets::qtText(state_.label1);
    if (playbackLine_ > 0) {
        tip += QStringLiteral("\nZeile ") + QString::number(playbackLine_);
        if (!playbackRecorded_.empty())
            tip += QStringLiteral(", Zeit ") + QString::fromStdString(playbackRecorded_);
    }
    controls_.label1->setToolTip(tip);
}

Form1::~Form1()
{
    transmission_.onReading = nullptr;
    state_.unsubscribe(subscription_);
}

void Form1::loadSettings()
{
    ignoringFailure([this] {
        // The window has a fixed size: WinX and WinY are read, but only the
        // place is applied, and unload writes the size the window really has.
        const QSize frame = frameGeometry().size();
        const ScreenLayout screens = currentScreens();
        auto load = loadWindowSettings(settings_, state_, static_cast<float>(frame.width() * twipsPerPixel),
            static_cast<float>(frame.height() * twipsPerPixel), screens);
        const WindowPlacement centred = centredPlacement(load.placement.width, load.placement.height, screens.primary);
        centreWhenFramed_ = load.placement.left == centred.left && load.placement.top == centred.top;
        // The placement is on a screen now, so it fits a pixel coordinate.
        // A top-level window's position is that of its frame.
        move(widgets::pixelsFromTwips(load.placement.left), widgets::pixelsFromTwips(load.placement.top));
    });
}

// A window manager adds the frame only once the window is shown, so the
// window was centred by its client area alone and sits half the title bar
// too low. As soon as the frame is known, the frame is centred instead.
void Form1::centreTheFrameOnceKnown()
{
    if (!centreWhenFramed_ || frameGeometry().size() == size())
        return;
    centreWhenFramed_ = false;
    ignoringFailure([this] {
        const QSize frame = frameGeometry().size();
        const WindowPlacement centred = centredPlacement(static_cast<float>(frame.width() * twipsPerPixel),
            static_cast<float>(frame.height() * twipsPerPixel), currentScreens().primary);
        move(widgets::pixelsFromTwips(centred.left), widgets::pixelsFromTwips(centred.top));
    });
}

void Form1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    centreTheFrameOnceKnown();
}

void Form1::quit()
{
    unload();
    close();
}

void Form1::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

void Form1::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // Every step is tried, whatever became of the one before.
    ignoringFailure([this] { transmission_.quit(); });
    ignoringFailure([this] {
        QRect frame = frameGeometry();
        WindowPlacement placement { static_cast<float>(frame.x() * twipsPerPixel),
            static_cast<float>(frame.y() * twipsPerPixel), static_cast<float>(frame.width() * twipsPerPixel),
            static_cast<float>(frame.height() * twipsPerPixel) };
        // A directory that cannot be written loses only the settings.
        writeSettings(settings_, state_, placement);
    });
    displayRefresh_.stop();
    emit unloaded();
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void Form1::connectControls()
{
    const auto& c = controls_;
    connect(c.command1, &QPushButton::clicked, this, [this] { ignoringFailure([this] { transmission_.loadFile(); }); });
    connect(c.command2, &QPushButton::clicked, this, [this] { ignoringFailure([this] { transmission_.send(); }); });
    connect(c.command3, &QPushButton::clicked, this, &Form1::quit);
    connect(c.command4, &QPushButton::clicked, this, [this] { ignoringFailure([this] { transmission_.stop(); }); });

    auto edits = [this](QLineEdit* field, Field<std::string>& value) {
        connect(field, &QLineEdit::textEdited, this,
            [&value](const QString& text) { ignoringFailure([&] { value.set(widgets::stateText(text)); }); });
    };
    edits(c.text2, state_.text2);
    edits(c.text3, state_.text3);
    edits(c.text4, state_.text4);
    edits(c.text5, state_.text5);

    // Only the user's moves arrive here: the window's own updates are quiet.
    auto moves = [this](QScrollBar* bar, ScrollBar& value) {
        connect(bar, &QScrollBar::valueChanged, this, [bar, &value](int v) {
            if (!value.set(v))
                setBarQuietly(bar, value.value());
        });
    };
    moves(c.hScroll1, state_.hScroll1);
    moves(c.hScroll2, state_.hScroll2);
    moves(c.vScroll1, state_.vScroll1);
    moves(c.vScroll2, state_.vScroll2);
    moves(c.vScroll3, state_.vScroll3);
    moves(c.vScroll4, state_.vScroll4);
}

void Form1::mirror(Control changed)
{
    const auto& c = controls_;
    auto label = [](QLabel* l, const std::string& text) { l->setText(widgets::qtText(text)); };
    switch (changed) {
    case Control::Caption:
        captionPending_ = true;
        break;
    case Control::Text1:
        logPending_ = true;
        break;
    case Control::Text2:
        setTextQuietly(c.text2, state_.text2);
        markPositionEntry(
            c.text2, nmea::readableLatitude(state_.text2.get()).has_value(), palette().color(QPalette::Text));
        return;
    case Control::Text3:
        setTextQuietly(c.text3, state_.text3);
        markPositionEntry(
            c.text3, nmea::readableLongitude(state_.text3.get()).has_value(), palette().color(QPalette::Text));
        return;
    case Control::Text4:
        setTextQuietly(c.text4, state_.text4);
        showPortEntry();
        return;
    case Control::Text5:
        setTextQuietly(c.text5, state_.text5);
        return;
    case Control::HScroll1:
        setBarQuietly(c.hScroll1, state_.hScroll1.value());
        return;
    case Control::HScroll2:
        setBarQuietly(c.hScroll2, state_.hScroll2.value());
        return;
    case Control::VScroll1:
        setBarQuietly(c.vScroll1, state_.vScroll1.value());
        return;
    case Control::VScroll2:
        setBarQuietly(c.vScroll2, state_.vScroll2.value());
        return;
    case Control::VScroll3:
        setBarQuietly(c.vScroll3, state_.vScroll3.value());
        return;
    case Control::VScroll4:
        setBarQuietly(c.vScroll4, state_.vScroll4.value());
        return;
    case Control::Label1:
        c.label1->showPath(widgets::qtText(state_.label1));
        // Another file: its playback has not begun.
        playbackLine_ = 0;
        showLabel1Tip();
        return;
    case Control::Label2:
        label(c.label2, state_.label2);
        return;
    case Control::Label3:
        label(c.label3, state_.label3);
        return;
    case Control::Label4:
        label(c.label4, state_.label4);
        return;
    case Control::Label5:
        label(c.label5, state_.label5);
        return;
    case Control::Label6:
        label(c.label6, state_.label6);
        return;
    case Control::Label7:
        label(c.label7, state_.label7);
        return;
    case Control::Label1Visible:
        c.label1->setVisible(state_.label1Visible);
        return;
    case Control::Command2Visible:
        showAtSendPlace(c.command2, state_.command2Visible);
        return;
    case Control::Command4Visible:
        showAtSendPlace(c.command4, state_.command4Visible);
        return;
    case Control::SimulationScrollBarsEnabled:
        for (auto* bar : { c.vScroll1, c.vScroll2, c.vScroll3, c.hScroll1, c.hScroll2 })
            bar->setEnabled(state_.simulationScrollBarsEnabled);
        return;
    case Control::LineOverloaded:
        c.overloadNotice->setVisible(state_.lineOverloaded);
        return;
    }
    // The log and the caption follow at the next refresh, not at every change.
    if (!displayRefresh_.isActive() && !unloaded_)
        displayRefresh_.start();
}

// Senden and Stop take turns at one place, and the focus stays there: the
// key that pressed one presses the other next. A focused button that hides
// would pass the focus on to the next control, Beenden, so the window holds
// it itself until one of the two shows again (while stopping, neither is
// shown).
void Form1::showAtSendPlace(QPushButton* button, bool visible)
{
    if (!visible && focusWidget() == button) {
        setFocus();
        focusHeldForSendPlace_ = true;
    }
    button->setVisible(visible);
    if (visible && focusHeldForSendPlace_) {
        focusHeldForSendPlace_ = false;
        // Unless the user has put the focus elsewhere meanwhile.
        if (focusWidget() == this)
            button->setFocus();
    }
}

void Form1::refreshDisplay()
{
    if (logPending_)
        controls_.text1->setPlainText(widgets::logText(state_.text1));
    if (captionPending_)
        setWindowTitle(widgets::qtText(state_.caption));
    logPending_ = captionPending_ = false;
}

// Red marks exactly the entries that name no port, read by the same rule
// Send reads them by: those take the port error path.
void Form1::showPortEntry()
{
    QPalette colours = controls_.text4->palette();
    bool isPort = portNumberFromEntry(state_.text4.get()).has_value();
    colours.setColor(QPalette::Text, isPort ? palette().color(QPalette::Text) : QColor(0xFF, 0, 0));
    controls_.text4->setPalette(colours);
}

} // namespace korvane
