#include "forms/picture_box.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace orv::forms {

namespace {

// The picture boxes' design default: the system button face.
constexpr OleColor kDefaultBack = 0x8000000Fu;

QImage rgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

PictureBox::PictureBox(QWidget* parent)
    : BasicMouseWidget(parent), backColor_(kDefaultBack), dc_(&surface_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    rebuildImage(false);
}

void PictureBox::setBackColor(OleColor color)
{
    backColor_ = color;
    rebuildImage(false);
    refresh();
}

void PictureBox::setPicture(const QImage& picture)
{
    picture_ = picture.isNull() ? QImage() : rgb32(picture);
    applyAutoSize();
    rebuildImage(false);
    refresh();
}

void PictureBox::clearPicture()
{
    picture_ = QImage();
    rebuildImage(false);
    refresh();
}

void PictureBox::setAutoSize(bool on)
{
    autoSize_ = on;
    applyAutoSize();
}

void PictureBox::applyAutoSize()
{
    if (autoSize_ && !picture_.isNull() && picture_.size() != size())
        resize(picture_.size()); // resizeEvent keeps the image in step
}

void PictureBox::refresh() { update(); }

void PictureBox::cls()
{
    rebuildImage(false);
    dc_.setCurrentXY(0, 0);
    refresh();
}

void PictureBox::setSurfaceOnDemand(bool on)
{
    onDemand_ = on;
    refresh();
}

void PictureBox::setPictureStretched(bool on)
{
    stretched_ = on;
    rebuildImage(false);
    refresh();
}

int PictureBox::stretchSource(int d, int boxLength, int pictureLength)
{
    const double k = static_cast<double>(pictureLength) / boxLength;
    const double s = std::floor((d + 0.5) * k);
    return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(pictureLength - 1)));
}

void PictureBox::paintBase(QPainter& p, const QRect& r) const
{
    p.fillRect(r, toQColor(backColor_));
    const QRect area = r & QRect(0, 0, std::max(width(), 1), std::max(height(), 1));
    if (picture_.isNull() || area.isEmpty())
        return;
    if (!stretched_) {
        p.drawImage(area.topLeft(), picture_, area);
        return;
    }
    // Only the asked part is filled, whatever the stretch.
    QImage part(area.size(), QImage::Format_RGB32);
    if (part.isNull())
        return;
    const int bw = std::max(width(), 1), bh = std::max(height(), 1);
    std::vector<int> column(static_cast<size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i)
        column[static_cast<size_t>(i)] = stretchSource(area.left() + i, bw, picture_.width());
    for (int j = 0; j < area.height(); ++j) {
        const auto* in =
            reinterpret_cast<const QRgb*>(picture_.constScanLine(stretchSource(area.top() + j, bh, picture_.height())));
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(j));
        for (int i = 0; i < area.width(); ++i)
            out[i] = in[column[static_cast<size_t>(i)]];
    }
    p.drawImage(area.topLeft(), part);
}

void PictureBox::rebuildImage(bool keepDrawings) const
{
    if (onDemand_ && !keepDrawings) {
        // Built from back colour and Picture when next asked for.
        surface_.setImage(QImage());
        return;
    }
    const QSize sz(std::max(width(), 1), std::max(height(), 1));
    if (!keepDrawings && !stretched_ && picture_.size() == sz && picture_.format() == QImage::Format_RGB32) {
        // An opaque Picture that covers the box is the whole image: share
        // it (the first drawing copies it) instead of filling and painting.
        surface_.setImage(picture_);
        return;
    }
    QImage next(sz, QImage::Format_RGB32);
    if (next.isNull()) {
        // Too big to hold: no surface rather than a crash; drawing on a
        // null surface does nothing.
        surface_.setImage(QImage());
        return;
    }
    next.fill(toQRgb(backColor_));
    QPainter p(&next);
    if (keepDrawings && !surface_.isNull())
        p.drawImage(0, 0, surface_.image());
    else if (stretched_)
        paintBase(p, QRect(QPoint(0, 0), sz));
    else if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
    p.end();
    surface_.setImage(next);
}

void PictureBox::syncSize() const
{
    const QSize want(std::max(width(), 1), std::max(height(), 1));
    if (surface_.size() != want)
        rebuildImage(true);
}

gdi::Surface& PictureBox::surface()
{
    syncSize();
    return surface_;
}

const gdi::Surface& PictureBox::surface() const
{
    syncSize();
    return surface_;
}

gdi::DC& PictureBox::dc()
{
    syncSize();
    return dc_;
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!onDemand_)
        syncSize();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    if (onDemand_ && surface_.isNull()) {
        paintBase(p, r);
        return;
    }
    // On demand the held image may be of an older size: what it covers
    // shows over the back colour, as a rebuild would keep it. An opaque
    // image that covers the area hides the back colour (the box repaints
    // on every drawing: skip the fill).
    const QImage& img = onDemand_ ? surface_.image() : image();
    if (img.hasAlphaChannel() || !img.rect().contains(r))
        p.fillRect(r, toQColor(backColor_));
    p.drawImage(r.topLeft(), img, r);
}

} // namespace orv::forms
