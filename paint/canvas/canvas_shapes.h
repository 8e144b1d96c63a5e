#pragma once
// The shapes tool: square, rectangle, circle and oval (ToolState::ShapeKind
// 0 to 3), outlined or filled in the drawing colour, with a rubber band
// over the view while dragging.

#include "canvas/canvas_tool.h"

#include <memory>

namespace zuvov {

std::unique_ptr<CanvasTool> makeShapesTool();

} // namespace zuvov
