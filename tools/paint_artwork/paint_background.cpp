#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "artwork.h"
#include "random_sequence.h"

namespace {

constexpr int width = 535;
constexpr int height = 287;

// The Earth is a large disc whose centre lies far below the picture, so only
// its limb shows: from the left edge near the top of the labels' column down
// to the bottom edge. The black labels at the left stand on its bright haze.
const QPointF centre(-300, 1500);
constexpr double radius = 1430;
// The visible part of the limb, in degrees (Qt's y-down angles).
constexpr double firstAngle = -84;
constexpr double lastAngle = -52;

QPointF onEarth(double angleDegrees, double distance)
{
    double a = angleDegrees * std::numbers::pi / 180;
    return centre + QPointF(std::cos(a) * distance, std::sin(a) * distance);
}

void paintSpace(QPainter& p, RandomSequence& random)
{
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(1, 2, 8));
    sky.setColorAt(1, QColor(6, 12, 32));
    p.fillRect(0, 0, width, height, sky);

    for (int i = 0; i < 260; ++i) {
        QPointF at(random.between(0, width), random.between(0, height));
        double brightness = random.next();
        double tint = random.next();
        // Mostly faint white points, a few larger ones with a soft halo.
        QColor colour = tint < 0.15 ? QColor(255, 220, 190)
            : tint < 0.3            ? QColor(190, 210, 255)
                                    : QColor(255, 255, 255);
        colour.setAlphaF(0.25 + 0.75 * brightness * brightness);
        double size = brightness > 0.93 ? 1.6 : brightness > 0.7 ? 1.0 : 0.6;
        if (brightness > 0.93) {
            QRadialGradient halo(at, 4);
            QColor glow = colour;
            glow.setAlphaF(0.35);
            halo.setColorAt(0, glow);
            halo.setColorAt(1, Qt::transparent);
            p.setBrush(halo);
            p.setPen(Qt::NoPen);
            p.drawEllipse(at, 4, 4);
        }
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at, size, size);
    }
}

void paintAtmosphere(QPainter& p)
{
    constexpr double glowWidth = 18;
    QRadialGradient glow(centre, radius + glowWidth);
    double limb = radius / (radius + glowWidth);
    glow.setColorAt(0, Qt::transparent);
    glow.setColorAt(limb - 0.001, QColor(170, 215, 255, 255));
    glow.setColorAt(limb + (1 - limb) * 0.25, QColor(90, 160, 255, 150));
    glow.setColorAt(limb + (1 - limb) * 0.6, QColor(40, 90, 220, 50));
    glow.setColorAt(1, Qt::transparent);
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius + glowWidth, radius + glowWidth);
}

void paintOcean(QPainter& p)
{
    QRadialGradient ocean(centre, radius);
    auto at = [](double depth) { return (radius - depth) / radius; };
    ocean.setColorAt(0, QColor(4, 20, 60));
    ocean.setColorAt(at(260), QColor(10, 44, 110));
    ocean.setColorAt(at(140), QColor(28, 84, 160));
    ocean.setColorAt(at(60), QColor(70, 140, 210));
    ocean.setColorAt(at(14), QColor(150, 200, 240));
    ocean.setColorAt(1, QColor(215, 236, 255));
    p.setBrush(ocean);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius, radius);
}

// An irregular patch of land, flattened along the limb as seen from orbit:
// a ring whose distance wanders smoothly (a few waves of random phase).
void paintLand(QPainter& p, RandomSequence& random, double angleDegrees, double depth, double size)
{
    QPointF middle = onEarth(angleDegrees, radius - depth);
    double phase[3] = { random.between(0, 6.3), random.between(0, 6.3), random.between(0, 6.3) };
    QPainterPath shape;
    constexpr int points = 72;
    for (int i = 0; i <= points; ++i) {
        double a = 2 * std::numbers::pi * i / points;
        double r = size
            * (1 + 0.22 * std::sin(2 * a + phase[0]) + 0.14 * std::sin(5 * a + phase[1])
                + 0.08 * std::sin(11 * a + phase[2]));
        QPointF pt(std::cos(a) * r * 1.7, std::sin(a) * r * 0.45);
        if (i == 0)
            shape.moveTo(pt);
        else
            shape.lineTo(pt);
    }
    shape.closeSubpath();
    QRadialGradient ground(QPointF(0, 0), size * 1.9);
    ground.setColorAt(0, QColor(150, 128, 84, 220));
    ground.setColorAt(0.55, QColor(96, 122, 66, 200));
    ground.setColorAt(1, QColor(60, 110, 96, 60));
    p.save();
    p.translate(middle);
    p.rotate(angleDegrees + 90);
    p.setBrush(ground);
    p.drawPath(shape);
    p.restore();
}

// Bands of cloud following the limb, made of many soft puffs.
void paintClouds(QPainter& p, RandomSequence& random)
{
    struct Band {
        double depth, spread, density;
    };
    const Band bands[] = { { 22, 8, 0.8 }, { 48, 12, 0.55 }, { 85, 16, 0.7 }, { 130, 22, 0.5 }, { 190, 30, 0.6 } };
    for (const auto& band : bands) {
        for (double angle = firstAngle; angle < lastAngle; angle += 0.05) {
            if (random.next() > band.density)
                continue;
            double depth = band.depth + random.between(-band.spread, band.spread);
            QPointF at = onEarth(angle, radius - depth);
            // Near the limb clouds are seen edge-on: flat and along the limb.
            double flat = 0.18 + 0.3 * std::min(1.0, depth / 250);
            double size = random.between(6, 16) * (0.6 + depth / 200);
            QRadialGradient puff(at, size);
            puff.setColorAt(0, QColor(255, 255, 255, int(random.between(35, 95))));
            puff.setColorAt(1, QColor(255, 255, 255, 0));
            p.save();
            p.translate(at);
            p.rotate(angle + 90);
            p.translate(-at);
            p.setBrush(puff);
            p.drawEllipse(at, size, size * flat);
            p.restore();
        }
    }
}

} // namespace

QImage paintBackground()
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    RandomSequence random(0x4b6f7276);

    paintSpace(p, random);
    paintAtmosphere(p);
    paintOcean(p);

    QPainterPath earth;
    earth.addEllipse(centre, radius, radius);
    p.setClipPath(earth);
    p.setPen(Qt::NoPen);
    paintLand(p, random, -75, 140, 28);
    paintLand(p, random, -65, 70, 22);
    paintLand(p, random, -81, 62, 14);
    paintClouds(p, random);
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}
