#pragma once
// The scaled sample of the effects browser and the frames wizard: its size
// in twips for a picture and a sample box, the sample picture itself inside
// a 2-pixel border, and the image that shows it centred in the box.

#include "color/color.h"

#include <QImage>
#include <QRect>

namespace orv::forms {
class StretchImage;
}

namespace zuvov {

struct SampleSize {
    double scale = 1; // twips of the picture per twip of the sample
    int width = 0;    // twips
    int height = 0;
};

// For a picture of w x h pixels and a box of boxWidth x boxHeight twips:
// a picture too big for the box less 120 is shrunk, any other enlarged,
// until its longer side spans the box less 30 (a square one: the width
// less 30 both ways). Never less than one pixel inside the border.
SampleSize sampleSize(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

// The sample picture: the whole picture stretched over the inside of a
// sample of that size, on the back colour.
QImage makeSample(const QImage& picture, const SampleSize& size, orv::OleColor back);

// Shows `image` in `view` at its own size, centred in the box (twips).
void showSampleIn(orv::forms::StretchImage* view, const QImage& image, const QRect& boxTwips);

} // namespace zuvov
