/*
 * Paints a ruler strip from a few numbers: picture length, zoom, image origin and image length.
 * The setters store them and schedule a repaint; paintEvent then asks visibleMarks for the ticks
 * and labels of the exposed part only. Mark positions are relative to the image origin, so
 * painting adds the origin back.
 */
#include "document/ruler_strip.h"

#include "color/color.h"
#include "document/geometry.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace zuvov {

// OLE colours hold red in the lowest byte, so this is red FF, green FF, blue EA.
QColor rulerBackColor() { return orv::toQColor(0x00EAFFFFu); }

RulerStrip::RulerStrip(layout::RulerSide side, QWidget* parent) : QWidget(parent), side_(side)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, rulerBackColor());
    setPalette(p);
}

void RulerStrip::setScale(int pictureLength, double factor)
{
    length_ = pictureLength;
    factor_ = factor;
    update();
}

void RulerStrip::setImageOrigin(double origin)
{
    if (origin == origin_)
        return;
    origin_ = origin;
    update();
}

void RulerStrip::setImageLength(double length)
{
    imageLength_ = length;
    update();
}

// Negative positions are held at 0. Only the one-pixel lines at the old and new positions are
// repainted, which keeps pointer moves cheap.
void RulerStrip::setMark(double pos)
{
    if (pos < 0)
        pos = 0;
    if (pos == mark_)
        return;
    const int old = geo::pixel(mark_);
    mark_ = pos;
    const int now = geo::pixel(mark_);
    if (side_ == layout::RulerSide::Top) {
        update(QRect(old, 0, 1, height()));
        update(QRect(now, 0, 1, height()));
    } else {
        update(QRect(0, old, width(), 1));
        update(QRect(0, now, width(), 1));
    }
}

layout::RulerMarks RulerStrip::visibleMarks(double from, double to) const
{
    // Strip positions to view positions; the ruler image ends after the
    // view's length + 10 pixels.
    double a = std::max(from, origin_) - origin_;
    // With origin -100 and strip range 0 to 50, a is 100 and b at most 150. A range wholly outside
    // the image gives b < a and no marks.
    double b = std::min(to, origin_ + imageLength_) - origin_;
    if (b < a)
        return {};
    // Labels stand left of (or above) their tick: look a little further.
    return layout::rulerMarks(side_, length_, factor_, a - 1, b + 20);
}

void RulerStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    const bool top = side_ == layout::RulerSide::Top;
    p.setClipRect(r);
    // The ruler image covers the view's length + 10; the strip's back colour
    // is the same pale yellow, so only the marks need drawing.
    const double from = top ? r.left() : r.top();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added for an exclusive end.
    const double to = top ? r.right() + 1 : r.bottom() + 1;
    if (top)
        p.setClipRect(QRectF(origin_, 0, imageLength_, height()).toAlignedRect().intersected(r));
    else
        p.setClipRect(QRectF(0, origin_, width(), imageLength_).toAlignedRect().intersected(r));
    const layout::RulerMarks marks = visibleMarks(from, to);
    const QColor red = orv::toQColor(0x0000FFu), black = Qt::black;
    for (const auto& t : marks.ticks) {
        const int at = geo::pixel(origin_ + t.pos);
        const QRect line = top ? QRect(at, t.from, 1, t.to - t.from) : QRect(t.from, at, t.to - t.from, 1);
        p.fillRect(line, t.red ? red : black);
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(7);
    p.setFont(f);
    p.setPen(black);
    const QFontMetrics fm(f);
    for (const auto& l : marks.labels) {
        const double x = top ? origin_ + l.x : l.x;
        const double y = top ? l.y : origin_ + l.y;
        // drawText expects the baseline, so the ascent is added to a label's top.
        p.drawText(QPointF(geo::pixel(x), geo::pixel(y) + fm.ascent()), l.text);
    }
    // The pointer mark may lie outside the ruler image, so the clip widens again.
    p.setClipRect(r);
    p.setPen(Qt::black);
    const int m = geo::pixel(mark_);
    if (top)
        p.fillRect(QRect(m, 0, 1, 24), Qt::black);
    else
        p.fillRect(QRect(0, m, width(), 1), Qt::black);
}

} // namespace zuvov
