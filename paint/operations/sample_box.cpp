/*
 * Works out how large a preview of a picture should be, draws it and places it in its box. The
 * steps run in that order: sampleSize gives twips, makeSample turns them into pixels less the
 * border, and showSampleIn places the finished image by its own pixel size. No state is kept
 * between them.
 */
#include "operations/sample_box.h"

#include "basic/basic.h"
#include "forms/stretch_image.h"
#include "gdi/gdi.h"
#include "units/units.h"

#include <algorithm>

namespace zuvov {

namespace {
constexpr int kBorder = 2;
double even(double v) { return orv::basic::roundHalfEven(v); }
} // namespace

SampleSize sampleSize(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight)
{
    // Wide arithmetic: pictures far beyond 32,767 twips a side get a sample too.
    const double a = even(orv::units::twipsPerPixelX() * pictureWidth);
    const double b = even(orv::units::twipsPerPixelY() * pictureHeight);
    const double W = boxWidth, H = boxHeight;
    SampleSize s;
    double w = 0, h = 0;
    if (W - 120 >= a && H - 120 >= b) {
        s.scale = a > b ? a / (W - 30) : b / (H - 30);
        // An empty picture makes both sides 0 and so the scale 0; this avoids dividing by it, and
        // the minimum below sets the size.
        if (s.scale > 0) {
            w = a / s.scale;
            h = b / s.scale;
        } else {
            s.scale = 1;
        }
    } else if (a > b) {
        // At 15 twips a pixel, 400 x 200 pixels are 6000 x 3000 twips; in a box 3030 wide the
        // scale is 6000 / 3000 = 2, w is 3000 and h is (3000 - 30) / 2 = 1485.
        s.scale = a / (W - 30);
        w = W - 30;
        h = (b - 30) / s.scale;
    } else if (a < b) {
        s.scale = b / (H - 30);
        w = (a - 30) / s.scale;
        h = H - 30;
    } else {
        s.scale = b / (H - 30);
        w = h = W - 30;
    }
    // Five pixels: the border on both sides and the one pixel that makeSample's subtraction
    // leaves.
    const double least = orv::units::twipsPerPixelX() * (2 * kBorder + 1);
    s.width = static_cast<int>(std::max(even(w), least));
    s.height = static_cast<int>(std::max(even(h), least));
    return s;
}

QImage makeSample(const QImage& picture, const SampleSize& size, orv::OleColor back)
{
    const int iw = std::max(1, orv::units::twipsToPixelsX(size.width) - 2 * kBorder);
    const int ih = std::max(1, orv::units::twipsToPixelsY(size.height) - 2 * kBorder);
    orv::gdi::Surface sample(iw, ih, orv::translateColor(back));
    if (!picture.isNull()) {
        const orv::gdi::Surface whole(picture);
        orv::gdi::stretchBlt(sample, 0, 0, iw, ih, whole, 0, 0, whole.width(), whole.height(), orv::gdi::SRCCOPY,
                             orv::gdi::COLORONCOLOR);
    }
    return sample.image();
}

void showSampleIn(orv::forms::StretchImage* view, const QImage& image, const QRect& box)
{
    view->setPicture(image);
    const double tx = orv::units::twipsPerPixelX(), ty = orv::units::twipsPerPixelY();
    const double iw = image.width() * tx, ih = image.height() * ty;
    // Kept when the image leaves no more than 2 twips of the box's width free.
    double left = box.left() + 15;
    if (box.width() - 2 > iw)
        left = (box.width() - iw - 2) / 2 + box.left();
    const double top = box.height() / 2.0 + box.top() - ih / 2;
    view->setGeometry(static_cast<int>(even(left / tx)), static_cast<int>(even(top / ty)), image.width(),
                      image.height());
    view->raise();
    view->refresh();
}

} // namespace zuvov
