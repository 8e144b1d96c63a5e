#include "forms/picture_box.h"

#include <QPaintEvent>
#include <QPainter>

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

void PictureBox::rebuildImage(bool keepDrawings) const
{
    const QSize sz(std::max(width(), 1), std::max(height(), 1));
    QImage next(sz, QImage::Format_RGB32);
    next.fill(toQRgb(backColor_));
    QPainter p(&next);
    if (keepDrawings && !surface_.isNull())
        p.drawImage(0, 0, surface_.image());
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
    syncSize();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, toQColor(backColor_));
    p.drawImage(r.topLeft(), image(), r);
}

} // namespace orv::forms
