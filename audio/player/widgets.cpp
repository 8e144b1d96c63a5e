/*
 * Two mouse-driven widgets and the routines that paint the player's pictures at run time.
 * ClickPicture keeps one flag between press and release, and its painting picks the picture from
 * that flag. PositionBar holds a value within 0..max but does not move on a mouse press: it
 * reports the x, and the bar changes when its owner calls setValue. The art functions share no
 * state; each paints on a fresh image and returns it.
 */
#include "widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orv::player {

ClickPicture::ClickPicture(const QImage& idle, QWidget* parent, const QImage& pressed)
    : QWidget(parent), idle_(idle), pressed_(pressed)
{
}

void ClickPicture::setPictures(const QImage& idle, const QImage& pressed)
{
    idle_ = idle;
    pressed_ = pressed;
    update();
}

void ClickPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a pressed picture the idle one stays up while the button is down. Either one is
    // stretched to the widget's rectangle.
    const QImage& img = down_ && !pressed_.isNull() ? pressed_ : idle_;
    if (!img.isNull())
        p.drawImage(rect(), img);
}

void ClickPicture::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        down_ = true;
        update();
    }
}

void ClickPicture::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt keeps sending mouse events to the widget that took the press, so a release can arrive
    // from outside it; dragging off before letting go cancels the click.
    const bool inside = rect().contains(e->position().toPoint());
    // Cleared before the signal goes out, so a slot that asks isPressed() already sees the button
    // up.
    down_ = false;
    update();
    // down_ is not asked here: the second press of a double click goes to the empty double-click
    // handler, yet its release still counts, so a double click raises clicked() twice.
    if (inside)
        emit clicked();
}

// The attribute tells Qt not to erase the background first, so paintEvent must cover the whole
// widget itself.
PositionBar::PositionBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

namespace {
// The filled width the bar shows for a value.
int fillWidth(qint64 value, qint64 max, int width)
{
    // The 4 is the two-pixel margin on each side. A bar 104 wide with value 25 of 100 fills
    // int(100 * 0.25) = 25 pixels. Dividing as doubles keeps large byte counts from overflowing a
    // product, and truncation means the last pixel fills only at the maximum.
    return max > 0 ? int((width - 4) * (double(value) / double(max))) : 0;
}
} // namespace

bool PositionBar::setMax(qint64 m)
{
    if (m <= 0)
        return false;
    max_ = m;
    // Keeps value_ <= max_: with value 70, a new maximum of 40 pulls the value down to 40.
    value_ = std::min(value_, max_);
    update();
    return true;
}

bool PositionBar::setValue(qint64 v)
{
    if (v < 0 || v > max_)
        return false;
    // Repaint only when the fill moves by a pixel: the player sets the value on every tick.
    const bool moved = fillWidth(v, max_, width()) != fillWidth(value_, max_, width());
    // Stored even when nothing is repainted, so small steps add up. With 100 fillable pixels and a
    // maximum of 1000, going from 500 to 505 stays at 50 pixels, and 510 then gives 51 and a
    // repaint.
    value_ = v;
    if (moved)
        update();
    return true;
}

void PositionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This fill over the full rectangle is what the opaque-paint attribute relies on; leaving part
    // of it out would show stale pixels.
    p.fillRect(rect(), QColor(24, 26, 32));
    const QColor edge(90, 96, 110);
    const int w = width(), h = height();
    if (w > 1 && h > 1) {
        // The one-pixel outline as four fills: the same pixels as a pen's
        // rectangle, without the stroker.
        p.fillRect(0, 0, w, 1, edge);
        p.fillRect(0, h - 1, w, 1, edge);
        p.fillRect(0, 0, 1, h, edge);
        p.fillRect(w - 1, 0, 1, h, edge);
    } else {
        p.setPen(edge);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The same function as in setValue, so the test for a moved fill and the painted fill cannot
    // disagree.
    const int fill = fillWidth(value_, max_, width());
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(120, 180, 250));
    g.setColorAt(1, QColor(40, 90, 200));
    // Starting at 2 leaves one pixel of background between the outline and the fill.
    p.fillRect(2, 2, fill, height() - 4, g);
}

// Any button counts, and the x goes out unclamped. During a drag it can be below 0 or beyond the
// width, so the receiver must limit it before making a position of it.
void PositionBar::mousePressEvent(QMouseEvent* e) { emit mouseAt(e->position().x()); }

void PositionBar::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() != Qt::NoButton)
        emit mouseAt(e->position().x());
}

namespace art {

namespace {
QImage canvas(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill, noise would show around the
    // shapes.
    img.fill(Qt::transparent);
    return img;
}

// The pressed face runs from dark to light instead of light to dark, which makes the button look
// sunk.
void face(QPainter& p, int size, bool pressed)
{
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, pressed ? QColor(60, 64, 74) : QColor(110, 116, 130));
    g.setColorAt(1, pressed ? QColor(90, 96, 110) : QColor(50, 54, 64));
    p.setPen(QColor(30, 32, 38));
    p.setBrush(g);
    // The half-pixel offset puts the one-pixel pen on pixel centres, so the antialiased outline
    // stays sharp. Size 20 gives edges at 0.5 and 19.5 and a corner radius of 4.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
}
} // namespace

QImage transport(Glyph glyph, int size, bool pressed)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    face(p, size, pressed);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 236, 245));
    // Glyphs are laid out on a 10 x 10 grid, so they scale with the button: at size 40 one unit is
    // 4 pixels.
    const double u = size / 10.0;
    // x0 is the upright edge; the sign of dir says which way the tip points and its size stretches
    // the 3-unit length. At size 40, x0 = 14 and dir = 1 put the tip at x = 26.
    auto tri = [&](double x0, double dir) {
        QPainterPath path;
        path.moveTo(x0, 3 * u);
        path.lineTo(x0 + dir * 3 * u, 5 * u);
        path.lineTo(x0, 7 * u);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case Glyph::Play: tri(3.5 * u, 1); tri(3.5 * u, 1.1); break;
    case Glyph::Pause: p.drawRect(QRectF(3 * u, 3 * u, 1.5 * u, 4 * u)); p.drawRect(QRectF(5.5 * u, 3 * u, 1.5 * u, 4 * u)); break;
    case Glyph::Stop: p.drawRect(QRectF(3 * u, 3 * u, 4 * u, 4 * u)); break;
    case Glyph::Next: tri(2.5 * u, 1); tri(5 * u, 1); p.drawRect(QRectF(6.5 * u, 3 * u, u, 4 * u)); break;
    // Next mirrored about the middle, x = 5 units: 2.5 becomes 7.5, and the bar at 6.5..7.5 moves
    // to 2.5..3.5.
    case Glyph::Prev: tri(7.5 * u, -1); tri(5 * u, -1); p.drawRect(QRectF(2.5 * u, 3 * u, u, 4 * u)); break;
    case Glyph::Minimise: p.drawRect(QRectF(2.5 * u, 6 * u, 5 * u, 1.5 * u)); break;
    case Glyph::Close: {
        // The cross is stroked, not filled, so it needs a pen in place of the NoPen set above.
        QPen pen(QColor(230, 236, 245), 1.6 * u);
        p.setPen(pen);
        p.drawLine(QPointF(3 * u, 3 * u), QPointF(7 * u, 7 * u));
        p.drawLine(QPointF(7 * u, 3 * u), QPointF(3 * u, 7 * u));
        break;
    }
    case Glyph::Reset: {
        QPen pen(QColor(230, 236, 245), 1.2 * u);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 30 and spanning 300 degrees leaves a 60-degree gap at the right.
        p.drawArc(QRectF(2.5 * u, 2.5 * u, 5 * u, 5 * u), 30 * 16, 300 * 16);
        break;
    }
    }
    return img;
}

QImage toolIcon(int index, int size)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 10.0;
    const QColor ink(40, 44, 56), accent(50, 110, 210);
    p.setPen(QPen(ink, 1));
    switch (index) {
    case 0: // Open: a folder
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5 * u, 3 * u, 7 * u, 5 * u));
        p.drawRect(QRectF(1.5 * u, 2 * u, 3 * u, 1 * u));
        break;
    case 1: // Save: a disk
        p.setBrush(accent);
        p.drawRect(QRectF(2 * u, 2 * u, 6 * u, 6 * u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3 * u, 2 * u, 4 * u, 2.2 * u));
        break;
    case 2: // Randomnize: crossing arrows
        p.setPen(QPen(accent, 1.2 * u));
        p.drawLine(QPointF(2 * u, 3 * u), QPointF(8 * u, 7 * u));
        p.drawLine(QPointF(2 * u, 7 * u), QPointF(8 * u, 3 * u));
        break;
    case 3: // Remove: a minus
        p.setPen(QPen(QColor(200, 50, 40), 1.4 * u));
        p.drawLine(QPointF(2.5 * u, 5 * u), QPointF(7.5 * u, 5 * u));
        break;
    case 4: // Clear: a cross
        p.setPen(QPen(QColor(200, 50, 40), 1.2 * u));
        p.drawLine(QPointF(3 * u, 3 * u), QPointF(7 * u, 7 * u));
        p.drawLine(QPointF(7 * u, 3 * u), QPointF(3 * u, 7 * u));
        break;
    case 5: // up
    case 6: { // down
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        QPainterPath path;
        // The two arrows are mirror images about the middle: at size 20 the up arrow has its tip
        // at y = 5 and its base at 13, the down arrow 15 and 7.
        const double tip = index == 5 ? 2.5 * u : 7.5 * u, base = index == 5 ? 6.5 * u : 3.5 * u;
        path.moveTo(5 * u, tip);
        path.lineTo(2.5 * u, base);
        path.lineTo(7.5 * u, base);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 7: // Options: a cog-like ring
        p.setPen(QPen(ink, 1.4 * u));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5 * u, 5 * u), 2.4 * u, 2.4 * u);
        break;
    case 8: { // Volume control: a speaker
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath path;
        path.moveTo(2 * u, 4 * u);
        path.lineTo(4 * u, 4 * u);
        path.lineTo(6 * u, 2 * u);
        path.lineTo(6 * u, 8 * u);
        path.lineTo(4 * u, 6 * u);
        path.lineTo(2 * u, 6 * u);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 9: // Sound recorder: a red dot
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 40, 40));
        p.drawEllipse(QPointF(5 * u, 5 * u), 2.5 * u, 2.5 * u);
        break;
    case 10: // Help: a question mark
        p.setPen(ink);
        // The font size is in points, so unlike the drawn shapes the letter also depends on the
        // image's resolution.
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), int(size * 0.5), QFont::Bold));
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("?"));
        break;
    // Also taken by any index outside 0..10, so a wrong index still gives a picture.
    default: // About: an i
        p.setPen(accent);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), int(size * 0.5), QFont::Bold));
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    return img;
}

QImage captionButton(const QString& text, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(110, 116, 130));
    g.setColorAt(1, QColor(50, 54, 64));
    p.setPen(QColor(30, 32, 38));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(QColor(230, 236, 245));
    // The size is fixed whatever w and h are: a caption too long for the button is cut off, not
    // shrunk.
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

QImage background(QSize size)
{
    // No alpha channel and no initial fill are needed, as the gradient covers every pixel.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(66, 70, 82));
    g.setColorAt(1, QColor(34, 36, 44));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(96, 100, 114));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size; without the -1
    // the right and bottom edges would fall outside the image.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

} // namespace art

} // namespace orv::player
