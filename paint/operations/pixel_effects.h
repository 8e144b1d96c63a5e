#pragma once
// The pixel routines of the Image menu: the colour step, the ten effects,
// the flips and the quarter turns. They know nothing of image windows: each
// gets its two pictures (a work picture and a target picture, which hold the
// same image when it is called), its level or mode and the progress bar, and
// leaves its result in both pictures, as the commit of a drawn picture does
// (in memory: the pictures share the result, nothing goes through a file).
// Pixelate alone draws into the target and leaves the work picture as it was.
//
// With `spareKey` (the free-form scope) every effect leaves the pixels of
// the selection key colour as they were, so the outline survives.
//
// Every routine with a progress bar sets its maximum first, reports its
// columns (or rows) while it works and leaves the value at 0.

#include "document/main_window_services.h"

#include "color/color.h"
#include "gdi/gdi.h"

#include <QImage>

#include <cstdint>

namespace zuvov {

using orv::gdi::Surface;

// The key colour of the free-form selection (red 160, green 148, blue 136).
inline constexpr orv::OleColor SelectionKey = 0x008894A0u;

// Offers a picture nobody needs any more for the next routine to draw its
// result into (taken only when nothing else holds it by then).
void offerScratch(QImage image);

// The effects in the browser's order (FiltIndex).
enum FiltIndexes {
    FiltSharpenIndex = 0, FiltBlurIndex, FiltDiffuseIndex, FiltGreyscaleIndex, FiltInvertIndex,
    FiltBrighterIndex, FiltDarkerIndex, FiltOutlineIndex, FiltEmbossIndex, FiltPixelateIndex
};
inline constexpr int kEffectCount = 10;
// "Sharpen", "Blur", ... "Pixelate".
const char* effectName(int index);

// The loaded channels of the last picture given to LoadPixels: red, green
// and blue of (x, y) for x from 0 to W and y from 0 to H, where column W and
// row H read 0. It refers to the picture's pixels (the picture is shared,
// not copied).
class PixelTable {
public:
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // Channel 0 red, 1 green, 2 blue.
    int channel(int c, int x, int y) const;
    void load(const QImage& image) { image_ = image; }
    void release() { image_ = QImage(); }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};
PixelTable& PixArray();

// Fills PixArray from the picture, reporting 1 to W - 1.
void LoadPixels(const Surface& picture, ProgressBar& pb);

// The white rules on loaded channels (r, g, b) and new channels (R, G, B).
void WhiteRules(int r, int g, int b, int& R, int& G, int& B);

// Mode 0-2: red, green or blue up by 20; 3-5 down by 20 (absolute value).
void ColorStep(Surface& work, Surface& target, int mode, ProgressBar& pb);

void FiltSharpen(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);
void FiltBlur(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);
void FiltDiffuse(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);
void FiltGreyscale(Surface& work, Surface& target, ProgressBar& pb, bool spareKey = false);
void FiltInvert(Surface& work, Surface& target, bool spareKey = false);
// Level before the progress bar; Darker is a negative level.
void FiltBrightness(Surface& work, Surface& target, int level, ProgressBar& pb, bool spareKey = false);
void FiltOutline(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);
void FiltEmboss(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);
void FiltPixelate(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);

// Runs effect `index` of the table with the level as the browser gives it
// (negated here for Darker). Any other index runs nothing.
void runEffect(int index, Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey = false);

// The destination gets the source mirrored left to right (horizontal) or
// top to bottom, and the source's size.
void FlipPicture(Surface& destination, const Surface& source, bool horizontal);
// The destination gets the source turned clockwise by 90 or by 270 degrees
// (counter-clockwise by 90), width and height exchanged, every pixel kept.
void RotatePicture(const Surface& source, Surface& destination, double angle);

} // namespace zuvov
