#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>

namespace korvane::widgets {

// A label drawn on the background picture, whose caption always lies whole
// inside its rectangle, with a free pixel all round.
//
// The window was laid out for a font whose line just filled the smaller
// labels; a stand-in with a taller line or wider letters would cut off
// descenders or the ends of captions. So the caption font is shrunk, a pixel
// at a time, until the widest caption the label is made for fits.
//
// A halo, when set, is a one-pixel outline of a contrasting colour round
// every letter, so that the caption reads on light and dark parts of the
// picture alike.
class CaptionLabel : public QLabel {
public:
    CaptionLabel(const QString& caption, QWidget* parent);

    void setHalo(QColor halo);
    QColor halo() const { return halo_; }

    enum class Captions { Fixed, Changing };

    // Chooses the largest font, at most the present one, at which each of
    // `widest` fits the label's present rectangle; for captions that change,
    // any letter reaching below the line fits as well.
    void fitCaptionsOf(const QStringList& widest, Captions captions);

    // Fits each label as fitCaptionsOf() did, then all of them to the
    // smallest size any one needs, so that captions read side by side come
    // out alike at any scale.
    static void fitAlike(const QList<CaptionLabel*>& labels);

    // Shows a file's path on the label's one line: when it is too long, its
    // middle gives way to "…", so that its start and the whole file name
    // show; the whole path is the tooltip.
    void showPath(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int spareEachSide() const;
    void applyMargins();

    QColor halo_;
    int lowered_ = 0;
    QStringList widest_;
    Captions captions_ = Captions::Fixed;
};

} // namespace korvane::widgets
