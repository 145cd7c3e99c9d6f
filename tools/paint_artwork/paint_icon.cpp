/*
 * Paints the application icon on a transparent square of any size. The painter is scaled so that
 * every shape is drawn in a fixed 64-unit square: a shaded globe with grid lines at the lower left
 * and a satellite with signal arcs at the upper right.
 */
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "artwork.h"

QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25, so the 64-unit drawing fills the image exactly; pen widths
    // scale with it.
    p.scale(size / 64.0, size / 64.0);

    // The globe, lit from the upper right.
    QRectF globe(4, 14, 46, 46);
    QRadialGradient sea(QPointF(36, 26), 44);
    sea.setColorAt(0, QColor(120, 190, 250));
    sea.setColorAt(0.5, QColor(30, 100, 190));
    sea.setColorAt(1, QColor(8, 30, 80));
    p.setPen(QPen(QColor(6, 24, 60), 1.5));
    p.setBrush(sea);
    p.drawEllipse(globe);

    // Meridians and parallels.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 230, 255, 150), 1.2));
    p.drawEllipse(QRectF(17, 14, 20, 46));
    p.drawLine(QPointF(27, 14), QPointF(27, 60));
    p.drawLine(QPointF(4, 37), QPointF(50, 37));
    p.drawArc(QRectF(8, 22, 38, 10), 0, 180 * 16);
    p.drawArc(QRectF(8, 42, 38, 10), 180 * 16, 180 * 16);

    // The satellite: a body with two panels, sending towards the globe.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 40));
    p.drawRect(QRectF(50, 6, 8, 8));
    p.setBrush(QColor(70, 140, 230));
    p.drawRect(QRectF(44, 8, 5, 4));
    p.drawRect(QRectF(59, 8, 5, 4));
    p.setPen(QPen(QColor(255, 210, 40), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        double r = 7 + 5 * i;
        // Radii 7, 12 and 17 around the satellite body's centre (54, 10); each arc runs from 200°
        // to 250°, towards the globe.
        p.drawArc(QRectF(54 - r, 10 - r, 2 * r, 2 * r), 200 * 16, 50 * 16);
    }
    p.end();
    return image;
}
