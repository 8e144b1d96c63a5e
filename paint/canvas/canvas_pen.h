#pragma once
// The line-drawing tools of the view: the pen with its five tips, the
// eraser, the straight line with its rubber band and the polyline, whose
// segments each start where the previous one ended.

#include "canvas/canvas_tool.h"

#include <memory>

namespace zuvov {

// Tip offsets (TipX1, TipY1, TipX2, TipY2) of a pen tip with half length L.
struct TipOffsets {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
TipOffsets tipOffsets(int penTip, int length);

std::unique_ptr<CanvasTool> makePenTool();
std::unique_ptr<CanvasTool> makeEraserTool();
std::unique_ptr<CanvasTool> makeLineTool();
std::unique_ptr<CanvasTool> makePolylineTool();

} // namespace zuvov
