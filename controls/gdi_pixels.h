#pragma once
// The few device-context drawing steps the controls need, on a QImage
// (Format_RGB32): colour resolution and shading, lines without their end
// point, filled and framed boxes, the dotted focus frame, masked copies and
// the monochrome state drawing of pictures. Kept free of widgets so every
// pixel can be checked in a test.

#include "color/color.h"

#include <QImage>
#include <QRect>

namespace orv::ctl {

// 0..&HFFFFFF is an RGB colour; any other value names the system colour
// (value And &HFFFFFF); an unknown index gives black.
OleColor ResolveColor(OleColor c);
// Shade by k (negative darkens): red and green move by k, blue by (B*k)\192.
OleColor ShadeColor(OleColor c, int k);
// Each component plus its own step, clamped to 0..255.
OleColor AddRGB(OleColor c, int dr, int dg, int db);
// Every component plus d, clamped (the graded bevels' lightening).
inline OleColor LightenColor(OleColor c, int d) { return AddRGB(c, d, d, d); }

// Solid one-pixel line from (x1,y1) to (x2,y2), the end point left out.
// The colour is used as given (not resolved).
void DrawLine(QImage& img, int x1, int y1, int x2, int y2, OleColor c);
// Box (x1,y1)-(x2,y2), right and bottom exclusive; filled, or a one-pixel
// frame along its inside edges. The colour is resolved.
void DrawBox(QImage& img, int x1, int y1, int x2, int y2, OleColor c, bool fill);
void SetPixelV(QImage& img, int x, int y, OleColor c);
OleColor GetPixel(const QImage& img, int x, int y);
// The dotted focus rectangle: every other pixel of the frame inverted.
void DrawFocusRect(QImage& img, const QRect& r);

// Copies src (w x h from (sx,sy)) onto dst at (dx,dy), leaving out the
// pixels whose colour is `transparent`.
void MaskedBlit(QImage& dst, const QImage& src, int sx, int sy, int w, int h, int dx, int dy,
                OleColor transparent);

// Monochrome state drawing: "ink" is every opaque pixel that is not white.
// Mono: ink in one colour. Disabled: ink embossed, in the 3-D highlight one
// pixel right and down, then in the button shadow.
enum class StateForm { Mono, Disabled };
void DrawStateImage(QImage& dst, const QImage& src, int dx, int dy, StateForm form,
                    OleColor monoColor = RGB(146, 146, 146));

// Nearest-neighbour stretch (the block-transfer stretch, no smoothing).
QImage StretchImage(const QImage& src, int w, int h);

} // namespace orv::ctl
