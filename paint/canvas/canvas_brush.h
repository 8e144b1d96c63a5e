#pragma once
// The colour-shift brush: each stamp shifts the channels of the pixels in
// a disc around the pointer, most at the centre, in one of six modes. A
// stamp works on the picture in memory, each disc pixel read and written
// once, and reports only its box for the repaint.

#include "canvas/canvas_tool.h"

#include "color/color.h"

#include <QRect>

#include <memory>

namespace orv::gdi {
class Surface;
}

namespace zuvov {

struct ChannelDeltas {
    int red = 0, green = 0, blue = 0;
};

// The channels of a colour into ToolState's SplitRed, SplitGreen, SplitBlue.
void SplitRGB(orv::OleColor color);

// The deltas of a brush mode (Combo2's index 0-5) at intensity I; mode 5
// takes a share of the colour entry's channels (0-255 each).
ChannelDeltas brushDeltas(int mode, int intensity, int red, int green, int blue);

// One stamp centred on image pixel (cx, cy): ring g of `steps` has radius
// R(radius / steps * g); each pixel gains (steps - g) * delta for the first
// ring that holds it, clamped to 0-255. Pixels outside the picture stay.
// The box of what may have changed, in image pixels.
QRect ColorSpray(orv::gdi::Surface& picture, int cx, int cy, ChannelDeltas d, int radius, int steps);

std::unique_ptr<CanvasTool> makeColorShiftTool();

} // namespace zuvov
