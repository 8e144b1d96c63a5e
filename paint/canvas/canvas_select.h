#pragma once
// The selection gestures of the view: the rectangle select, whose rubber
// band snaps to the zoom grid and becomes a floating rectangle selection,
// and the free select, whose lasso is drawn into the picture and the mask
// and becomes a floating free-form selection.

#include "canvas/canvas_tool.h"

#include <memory>

namespace zuvov {

std::unique_ptr<CanvasTool> makeSelectTool();
std::unique_ptr<CanvasTool> makeFreeSelectTool();

} // namespace zuvov
