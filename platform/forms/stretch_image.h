#pragma once
// An image control that shows a picture stretched to its own size (or at the
// picture's size when Stretch is off, sizing itself to it). Painting maps
// each exposed pixel to its source pixel by nearest neighbour
// (source x = floor(x * pictureWidth / width), likewise y) and fills only the
// exposed, visible part: a large zoom never allocates a zoomed bitmap.

#include <QImage>
#include "forms/mouse_args.h"

namespace orv::forms {

class StretchImage : public BasicMouseWidget {
    Q_OBJECT
public:
    explicit StretchImage(QWidget* parent = nullptr);

    // The picture shown (shared, not copied; a later change of the source
    // image needs setPicture again or refresh()).
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void clearPicture();

    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    void refresh() { update(); }

    // Source pixel shown at widget pixel (x, y); (-1, -1) without a picture.
    QPoint sourcePixel(int x, int y) const;
    // Pixels of the largest buffer a paint has used so far (diagnostics).
    qint64 largestPaintBuffer() const { return largestBuffer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = true;
    qint64 largestBuffer_ = 0;
};

} // namespace orv::forms
