#include "ui/caption_label.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <optional>

namespace korvane::widgets {
namespace {

// Below this the caption would no longer be read; it is cut instead.
constexpr int smallestPixelSize = 7;
// How narrow the letters may be set, in percent of their width.
constexpr int narrowings[] = { QFont::Unstretched, 94, 88 };

} // namespace

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    applyMargins();
}

void CaptionLabel::setHalo(QColor halo)
{
    halo_ = halo;
    applyMargins();
    update();
}

// One free pixel, and one more for the halo.
int CaptionLabel::spareEachSide() const
{
    return halo_.isValid() ? 2 : 1;
}

// The spare pixels left and right; at the top only as far as the font
// leaves too little room above its letters (an indent would move the
// caption down in any case).
void CaptionLabel::applyMargins()
{
    setIndent(0);
    setContentsMargins(spareEachSide(), lowered_, spareEachSide(), 0);
}

void CaptionLabel::fitCaptionsOf(const QStringList& widest, Captions captions)
{
    widest_ = widest;
    captions_ = captions;
    QFont f = font();
    f.setPixelSize(QFontInfo(f).pixelSize());
    const int spare = spareEachSide();
    // Descenders too, for captions that change while the window runs.
    QStringList probes = widest;
    if (captions == Captions::Changing)
        probes << QStringLiteral("gjpqy");
    // How far the captions must move down for the spare above their ink;
    // nothing when they cannot fit at this size.
    auto lowering = [&](const QFont& candidate) -> std::optional<int> {
        QFontMetrics m(candidate);
        int top = height();
        int bottom = 0;
        for (const QString& caption : probes) {
            if (m.horizontalAdvance(caption) > width() - 2 * spare)
                return std::nullopt;
            // The caption starts at the top; its ink lies around the
            // baseline, which is `ascent` down.
            const QRect ink = m.tightBoundingRect(caption);
            top = std::min(top, m.ascent() + ink.top());
            bottom = std::max(bottom, m.ascent() + ink.bottom());
        }
        const int down = std::max(0, spare - top);
        if (bottom + down > height() - 1 - spare)
            return std::nullopt;
        return down;
    };
    // At each size the letters may first be set a little narrower: a caption
    // that is only too wide keeps its height.
    std::optional<int> down;
    for (int size = f.pixelSize(); size >= smallestPixelSize && !down; --size) {
        f.setPixelSize(size);
        for (int stretch : narrowings) {
            f.setStretch(stretch);
            down = lowering(f);
            if (down)
                break;
        }
    }
    lowered_ = down.value_or(0);
    applyMargins();
    setFont(f);
}

void CaptionLabel::fitAlike(const QList<CaptionLabel*>& labels)
{
    int smallest = INT_MAX;
    for (const CaptionLabel* label : labels)
        smallest = std::min(smallest, QFontInfo(label->font()).pixelSize());
    for (CaptionLabel* label : labels) {
        QFont f = label->font();
        if (QFontInfo(f).pixelSize() == smallest)
            continue;
        // What fitted larger fits at this size, perhaps less narrowed.
        f.setPixelSize(smallest);
        f.setStretch(QFont::Unstretched);
        label->setFont(f);
        label->fitCaptionsOf(label->widest_, label->captions_);
    }
}

void CaptionLabel::showPath(const QString& path)
{
    setToolTip(path);
    const QFontMetrics m = fontMetrics();
    const int room = contentsRect().width();
    const QString ellipsis(QChar(0x2026));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash);
    if (m.horizontalAdvance(path) <= room || m.horizontalAdvance(ellipsis + name) > room) {
        // Whole, or a name too long even alone: its middle gives way.
        setText(m.elidedText(path, Qt::ElideMiddle, room));
        return;
    }
    // As much of the start as fits in front of the whole file name.
    qsizetype keep = slash;
    while (keep > 0 && m.horizontalAdvance(path.left(keep) + ellipsis + name) > room)
        --keep;
    setText(path.left(keep) + ellipsis + name);
}

void CaptionLabel::paintEvent(QPaintEvent* event)
{
    if (!halo_.isValid()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    const QRect r = contentsRect();
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.setPen(halo_);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                painter.drawText(r.translated(dx, dy), flags, text());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(r, flags, text());
}

} // namespace korvane::widgets
