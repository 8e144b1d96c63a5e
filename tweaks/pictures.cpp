/*
 * Paints the tweak program's pictures in code, so no image files are loaded. Each function creates
 * a new image, draws on it and returns it by value, with no state kept between calls. The ball has
 * a fixed size, the background follows the requested size, and the toolbar pictures are drawn on a
 * 22-unit grid that is scaled to fit.
 */
#include "tweaks/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace zuruv {

QImage dotBall(Dot dot)
{
    QColor base;
    switch (dot) {
    case Dot::Green: base = QColor(40, 170, 60); break;
    case Dot::Yellow: base = QColor(235, 200, 30); break;
    case Dot::Red: base = QColor(210, 40, 40); break;
    // Leaves before any painting, so callers can test the result with isNull().
    case Dot::None: return {};
    }
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the corners around the ball would
    // show garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lit from the upper left: a light spot fading into the colour and a
    // darker rim.
    QRadialGradient g(QPointF(5.5, 5.0), 10.0, QPointF(5.0, 4.5));
    g.setColorAt(0.0, QColor(255, 255, 255));
    g.setColorAt(0.35, base.lighter(125));
    g.setColorAt(0.85, base);
    g.setColorAt(1.0, base.darker(160));
    p.setPen(QPen(base.darker(180), 0.8));
    p.setBrush(g);
    // The circle spans 0.7 to 15.3 and half the 0.8 pen lies outside it, so the outline reaches
    // 0.3 to 15.7 and is not clipped by the 16-pixel image.
    p.drawEllipse(QRectF(0.7, 0.7, 14.6, 14.6));
    return img;
}

QImage windowBackground(QSize size)
{
    // Painting needs a non-null image, so each side is at least one pixel: 0 x 40 becomes 1 x 40.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0.0, QColor(236, 240, 248));
    g.setColorAt(1.0, QColor(198, 210, 232));
    p.fillRect(img.rect(), g);
    // Faint diagonal lines give the surface a texture.
    p.setPen(QColor(255, 255, 255, 60));
    // Each line climbs to the right at 45 degrees. Starting at minus the height covers the upper
    // left corner too: at height 30 the first line runs from (-30, 30) to (0, 0).
    for (int x = -img.height(); x < img.width(); x += 6)
        p.drawLine(x, img.height(), x + img.height(), 0);
    return img;
}

QImage toolPicture(ToolPicture which, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 22-unit space. At size 44 the factor is 2, so an 8-unit box
    // covers 16 pixels.
    const double s = size / 22.0;
    p.scale(s, s);
    switch (which) {
    case ToolPicture::RegistryEditor: {
        // Three stacked blocks: the registry's cubes.
        const QColor colors[] = {QColor(70, 120, 200), QColor(60, 160, 90), QColor(200, 90, 60)};
        // Two boxes side by side at the bottom and one centred above them, together filling 3 to
        // 19 on both axes.
        const QRectF boxes[] = {QRectF(3, 11, 8, 8), QRectF(11, 11, 8, 8), QRectF(7, 3, 8, 8)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(colors[i].darker(160), 1));
            p.setBrush(colors[i]);
            p.drawRoundedRect(boxes[i], 1.5, 1.5);
        }
        break;
    }
    case ToolPicture::Help: {
        p.setPen(QPen(QColor(30, 70, 150), 1.2));
        p.setBrush(QColor(70, 130, 220));
        p.drawEllipse(QRectF(2, 2, 18, 18));
        QFont f(QStringLiteral("DejaVu Sans"));
        // Measured in grid units, so the painter's scale enlarges the question mark along with its
        // circle.
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolPicture::About: {
        p.setPen(QPen(QColor(30, 110, 60), 1.2));
        p.setBrush(QColor(60, 170, 100));
        p.drawEllipse(QRectF(2, 2, 18, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dot and the stem below share the centre line x = 11, the middle of the grid: 9.6 +
        // 1.4 and 9.7 + 1.3.
        p.drawEllipse(QRectF(9.6, 5, 2.8, 2.8));
        p.drawRoundedRect(QRectF(9.7, 9, 2.6, 8), 1, 1);
        break;
    }
    }
    return img;
}

} // namespace zuruv
