/*
 * Draws a rubber band by XOR with a white dotted pen, which inverts the pixels beneath. For a
 * line, setLine also moves and sizes the widget to cover both end points.
 */
#include "document/shape_control.h"

#include "document/geometry.h"

#include <QPainter>

#include <algorithm>

namespace zuvov {

ShapeControl::ShapeControl(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ShapeControl::setLine(double x1, double y1, double x2, double y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    const double l = std::min(x1, x2), t = std::min(y1, y2);
    // Both end pixels count: x from 4 to 10 needs width 7, and a level line still gets height 1.
    geo::place(this, l, t, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    update();
}

void ShapeControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Inverting needs a raster surface; the widget backing store is one.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1, Qt::DotLine);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (kind_ == Rectangle) {
        p.drawRect(0, 0, width() - 1, height() - 1);
    } else {
        // End points are in parent pixels; subtracting the widget's position makes them local.
        const QPointF o(geo::Left(this), geo::Top(this));
        p.drawLine(QPointF(x1_, y1_) - o, QPointF(x2_, y2_) - o);
    }
}

} // namespace zuvov
