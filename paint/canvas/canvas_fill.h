#pragma once
// The one-click tools of the view: the fill (flood fill with the current
// colour), the colour picker (samples under its tip on every move, takes
// the colour at the release) and the magnifier (one zoom level in on a left
// press, out on a right press, the pressed spot kept roughly in place), and
// the two flood-fill routines.

#include "canvas/canvas_tool.h"

#include "color/color.h"

#include <memory>

namespace orv::forms {
class PictureBox;
}

namespace zuvov {

// Fills, in `picture`, the area of `seed`-coloured pixels connected to
// (x, y) (rounded half to even) with the current colour (TheColor's back
// colour), 4-connected, with fill style `style` (0 solid); the picture's
// fill style is hollow again afterwards. A point outside the picture, a
// seed colour the point does not have, or an area already in the fill
// colour changes nothing. True when pixels changed.
bool FillAt(orv::forms::PictureBox& picture, orv::OleColor seed, int style, double x, double y);
// The same with black as the fill colour (the lasso mask).
bool FillMaskBlack(orv::forms::PictureBox& picture, orv::OleColor seed, int style, double x, double y);

std::unique_ptr<CanvasTool> makeFillTool();
std::unique_ptr<CanvasTool> makePickerTool();
std::unique_ptr<CanvasTool> makeMagnifierTool();

} // namespace zuvov
