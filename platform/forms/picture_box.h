#pragma once
// A picture box with a persistent image: what is drawn on it stays in an
// RGB32 QImage the size of the box, which paints the box. The box works in
// pixels. It may be hidden and still be drawn on (a work picture).
//
// Layers, as the programs expect them: the Picture (a picture put into the
// box) lies under the drawings; Cls clears the drawings to the back colour
// and leaves the Picture; setting a Picture or the back colour starts the
// persistent image afresh from back colour + Picture.

#include "color/color.h"
#include "gdi/gdi.h"

#include <QImage>

class QPainter;
#include "forms/mouse_args.h"

namespace orv::forms {

class PictureBox : public BasicMouseWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Back colour (system colours allowed; drawn translated).
    OleColor backColor() const { return backColor_; }
    void setBackColor(OleColor color);

    // The Picture. Setting one sizes the box to it when AutoSize is on.
    bool hasPicture() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void clearPicture();
    // Picture = Image: the persistent image becomes the Picture.
    void pictureFromImage() { setPicture(image()); }

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    // The persistent image: the drawing surface (RGB32, the box's size).
    // Draw on it, then call refresh() to show the change. A hidden box gets
    // no resize events, so the surface follows the size whenever it is
    // asked for: ask again after resizing rather than keeping a reference.
    QImage& image() { return surface().image(); }
    const QImage& image() const { return surface().image(); }
    gdi::Surface& surface();
    const gdi::Surface& surface() const;
    // The box's own drawing state (pen, brush, draw mode, font, current
    // point) on its surface.
    gdi::DC& dc();
    void refresh();

    // Cls: the drawings are gone; back colour, then the Picture at (0, 0);
    // the current point goes back to (0, 0).
    void cls();

    // Scale in pixels: the drawing area's size.
    int scaleWidth() const { return width(); }
    int scaleHeight() const { return height(); }

    // Sizes the box (and its image, keeping what fits) in pixels.
    void setSizePixels(int w, int h) { resize(w, h); }

    // On demand, the persistent image is built only when image(), surface()
    // or dc() ask for it: resizing, Cls, a new back colour or Picture and
    // painting then cost no box-sized bitmap (a floating selection at a high
    // zoom is far larger than the screen). Off by default.
    bool surfaceOnDemand() const { return onDemand_; }
    void setSurfaceOnDemand(bool on);
    // Whether a persistent image is held now, and its size (both without
    // building one).
    bool holdsSurface() const { return !surface_.isNull(); }
    QSize heldSurfaceSize() const { return surface_.size(); }

    // A stretched Picture fills the whole box, each box pixel showing the
    // Picture pixel at its centre (stretchSource). Off by default.
    bool pictureStretched() const { return stretched_; }
    void setPictureStretched(bool on);
    // The source index a stretched Picture shows at box index d, for a box
    // length boxLength and a Picture length pictureLength (both > 0).
    static int stretchSource(int d, int boxLength, int pictureLength);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildImage(bool keepDrawings) const;
    void syncSize() const;
    void applyAutoSize();
    // Back colour and Picture for the box rectangle r, painted on p.
    void paintBase(QPainter& p, const QRect& r) const;

    OleColor backColor_;
    QImage picture_;
    mutable gdi::Surface surface_;
    gdi::DC dc_;
    bool autoSize_ = false;
    bool onDemand_ = false;
    bool stretched_ = false;
};

} // namespace orv::forms
