/*
 * Paints the spectrum and its cross pointer, and reads the colour under the pointer. A pick goes
 * from the global pointer position to the widget found there and on to widgetPixel, which reads a
 * kept image where one matches the screen and otherwise renders a single pixel. Each handler has
 * its own last position, but they share CursorPos and the last colour read, so a pick by one
 * decides what another returns for an unreadable pixel.
 */
#include "mainwindow/color_pick.h"

#include "forms/picture_box.h"
#include "pointer.h"

#include <QPainter>
#include <QPixmap>

namespace zuvov {

namespace {
// The colour the screen pick read last (black before the first).
orv::OleColor g_lastPicked = 0;
} // namespace

QImage spectrumPicture(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Lightness falls from 1.0 in the top row to 0.0 in the bottom one; at height 101, row 50
        // gets 0.5. A single row takes 0.5, which avoids a division by zero.
        const double light = 1.0 - (h > 1 ? double(y) / (h - 1) : 0.5);
        for (int x = 0; x < img.width(); ++x) {
            // Dividing by w keeps the hue below 1: at width 360 the last column gets 359/360, so
            // the red of column 0 is not repeated.
            const double hue = w > 1 ? double(x) / w : 0.0;
            row[x] = QColor::fromHslF(float(hue), 1.0f, float(light)).rgb();
        }
    }
    return img;
}

QCursor spectrumCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (const auto& [color, offset] : {std::pair{QColor(Qt::white), 1}, std::pair{QColor(Qt::black), 0}}) {
        p.setPen(QPen(color, 1));
        p.drawLine(15 + offset, 2 + offset, 15 + offset, 11 + offset);
        p.drawLine(15 + offset, 19 + offset, 15 + offset, 28 + offset);
        p.drawLine(2 + offset, 15 + offset, 11 + offset, 15 + offset);
        p.drawLine(19 + offset, 15 + offset, 28 + offset, 15 + offset);
    }
    p.end();
    return QCursor(pm, 15, 15);
}

SpectrumImage::SpectrumImage(QWidget* parent) : BasicMouseWidget(parent)
{
    setMouseTracking(true);
    setCursor(spectrumCursor());
}

void SpectrumImage::resizeEvent(QResizeEvent*) { shown(); }

const QImage& SpectrumImage::shown() const
{
    // A hidden control gets its resize event only when shown.
    if (shown_.size() != size())
        shown_ = spectrumPicture(size());
    return shown_;
}

void SpectrumImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, shown());
}

std::optional<orv::OleColor> widgetPixel(QWidget* w, QPoint local)
{
    if (!w || !w->rect().contains(local))
        return std::nullopt;
    if (auto* s = dynamic_cast<SpectrumImage*>(w))
        return orv::fromQRgb(s->shown().pixel(local));
    // A picture box paints its persistent image one to one; boxes that build
    // it on demand or stretch a picture are read as drawn instead.
    if (auto* box = dynamic_cast<orv::forms::PictureBox*>(w);
        box && !box->surfaceOnDemand() && !box->pictureStretched())
        return orv::fromQRgb(box->image().pixel(local));
    const QImage one = w->grab(QRect(local, QSize(1, 1))).toImage();
    if (one.isNull())
        return std::nullopt;
    return orv::fromQRgb(one.pixel(0, 0));
}

std::optional<orv::OleColor> ScreenPick::pick()
{
    const QPoint at = orv::pointer().pos();
    PointAPI& cursor = toolState().CursorPos;
    cursor.X = at.x();
    cursor.Y = at.y();
    if (cursor.X == LastPickPos.X && cursor.Y == LastPickPos.Y)
        return std::nullopt;
    // Stored before the pixel is read, so an unreadable spot also counts as picked and is not
    // tried again until the pointer moves.
    LastPickPos = cursor;
    QWidget* w = orv::pointer().widgetAt(at);
    if (const std::optional<orv::OleColor> c = w ? widgetPixel(w, w->mapFromGlobal(at)) : std::nullopt)
        g_lastPicked = *c;
    return g_lastPicked;
}

} // namespace zuvov
