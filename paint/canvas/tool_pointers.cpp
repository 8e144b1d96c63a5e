#include "canvas/tool_pointers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zuvov {

namespace {

constexpr int kHot = 16;

QImage blank()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QCursor cursorOf(const QImage& img) { return QCursor(QPixmap::fromImage(img), kHot, kHot); }

} // namespace

QImage FillPic()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A tilted bucket, its mouth to the lower left.
    QPainterPath bucket;
    bucket.moveTo(8, 14);
    bucket.lineTo(19, 3);
    bucket.lineTo(30, 14);
    bucket.lineTo(19, 25);
    bucket.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(bucket);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(13, 0, 12, 10), 0, 180 * 16);
    // Paint running from the mouth to the tip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 220));
    QPainterPath paint;
    paint.moveTo(8, 14);
    paint.lineTo(12, 18);
    paint.cubicTo(8, 22, 4, 26, 2.5, 31.5);
    paint.cubicTo(1.5, 26, 3, 19, 8, 14);
    p.drawPath(paint);
    p.end();
    // The tip itself: 14 left of and 16 below the hot spot.
    img.setPixel(kHot - 14, qMin(31, kHot + 16), qRgb(0, 0, 0));
    return img;
}

QImage EyePic()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A dropper from the upper right down to its tip at the lower left.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(22, 2, 8, 8));
    p.setBrush(QColor(230, 230, 240));
    QPainterPath tube;
    tube.moveTo(23, 7);
    tube.lineTo(25, 9);
    tube.lineTo(3, 31);
    tube.lineTo(1, 29);
    tube.closeSubpath();
    p.drawPath(tube);
    p.end();
    // The tip: 16 left of and 14 below the hot spot.
    img.setPixel(kHot - 16, kHot + 14, qRgb(0, 0, 0));
    return img;
}

QImage MagPic()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The glass centred on the hot spot, its handle to the lower right.
    p.setPen(QPen(QColor(90, 60, 20), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 22), QPointF(30, 30));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(200, 230, 255, 160));
    p.drawEllipse(QPointF(kHot, kHot), 8, 8);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(12, 16), QPointF(20, 16));
    p.drawLine(QPointF(16, 12), QPointF(16, 20));
    p.end();
    return img;
}

QCursor fillCursor() { return cursorOf(FillPic()); }
QCursor eyeCursor() { return cursorOf(EyePic()); }
QCursor magCursor() { return cursorOf(MagPic()); }

} // namespace zuvov
