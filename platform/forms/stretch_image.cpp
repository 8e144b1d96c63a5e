/*
 * Shows a picture at its own size, resizing the widget to fit, or stretched over whatever size the
 * widget has. The picture is kept unscaled, and a stretched paint picks source pixels for the
 * exposed part. sourcePixel and paintEvent use the same division rounded down, so a point maps to
 * the pixel seen there; they must change together.
 */
#include "forms/stretch_image.h"

#include <QPaintEvent>
#include <QPainter>

#include <vector>

namespace orv::forms {

StretchImage::StretchImage(QWidget* parent)
    : BasicMouseWidget(parent)
{
}

void StretchImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void StretchImage::clearPicture()
{
    picture_ = QImage();
    update();
}

void StretchImage::setStretch(bool on)
{
    stretch_ = on;
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

QPoint StretchImage::sourcePixel(int x, int y) const
{
    if (picture_.isNull() || width() <= 0 || height() <= 0)
        return {-1, -1};
    // Unstretched points are passed through unchecked and may lie outside the picture.
    if (!stretch_)
        return {x, y};
    // The product is taken in 64 bits, as it can exceed an int at high zoom. With a picture 100
    // wide in a box 800 wide, x = 250 gives 25000 / 800 = 31.
    const qint64 sx = static_cast<qint64>(x) * picture_.width() / width();
    const qint64 sy = static_cast<qint64>(y) * picture_.height() / height();
    return {static_cast<int>(sx), static_cast<int>(sy)};
}

void StretchImage::paintEvent(QPaintEvent* event)
{
    if (picture_.isNull())
        return; // an empty image control is transparent
    QPainter p(this);
    const QRect r = event->rect() & rect();
    if (r.isEmpty())
        return;
    if (!stretch_) {
        p.drawImage(r.topLeft(), picture_, r);
        return;
    }

    // The loops below copy whole 32-bit pixels, so other formats are converted first; ARGB32 keeps
    // their transparency.
    const QImage src = picture_.format() == QImage::Format_RGB32 || picture_.format() == QImage::Format_ARGB32
                           ? picture_
                           : picture_.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height();
    const qint64 dw = width(), dh = height();

    // Only the exposed rectangle is filled: its size is bounded by the
    // visible area, whatever the zoom.
    QImage buffer(r.size(), src.format());
    largestBuffer_ = std::max<qint64>(largestBuffer_, static_cast<qint64>(r.width()) * r.height());
    std::vector<int> column(static_cast<size_t>(r.width()));
    for (int i = 0; i < r.width(); ++i)
        column[static_cast<size_t>(i)] = static_cast<int>((r.left() + i) * static_cast<qint64>(sw) / dw);
    // No source row is -1, so the first line is always sampled and never looks for a line above
    // it.
    int lastRow = -1;
    for (int j = 0; j < r.height(); ++j) {
        const int sy = static_cast<int>((r.top() + j) * static_cast<qint64>(sh) / dh);
        auto* out = reinterpret_cast<QRgb*>(buffer.scanLine(j));
        if (sy == lastRow) {
            // Same source row as the line above: copy it.
            std::copy_n(reinterpret_cast<const QRgb*>(buffer.constScanLine(j - 1)), r.width(), out);
            continue;
        }
        lastRow = sy;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int i = 0; i < r.width(); ++i)
            out[i] = in[column[static_cast<size_t>(i)]];
    }
    p.drawImage(r.topLeft(), buffer);
}

} // namespace orv::forms
