#pragma once
// The paint program's program-wide values: one object shared by the main
// window, every image window and the image operations. Each value is written
// by the code that owns it and read by the others at the moment they need it;
// nobody keeps a copy. Everything starts at 0 / false / empty; the main
// window's start-up sets the tool defaults (pen, round tip, RGB label).

#include "color/color.h"

#include <QString>

#include <cstdint>

namespace zuvov {

// Values of CurTool.
namespace tool {
constexpr int Pointer = 12, Select = 13, FreeSelect = 14, Pen = 15, Eraser = 16, Fill = 17,
              Line = 18, Polyline = 19, Shapes = 20, ColorShift = 21, Picker = 22, Magnifier = 23;
}

// A screen position filled right before it is read.
struct PointAPI {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

struct ToolState {
    // Tool panel and toolbars.
    int CurTool = 0;
    int PenTip = 0;    // 0 round, 1 left slash, 2 right slash, 3 horizontal bar, 4 vertical bar
    int ShapeKind = 0; // 0 square, 1 rectangle, 2 circle, 3 oval

    // Main window life.
    bool RulersOn = false;
    bool AppClosing = false;

    // Image windows.
    int ImageCount = 0;
    bool CancelClose = false;
    bool NewImagePending = false;

    // The new-image dialog's result.
    bool NewCancel = false;
    int NewWidth = 0;
    int NewHeight = 0;
    orv::OleColor NewColor = 0;
    int NewColorIndex = 0;

    // Colour box and colour collection.
    bool LabelHex = false;
    bool LabelRGB = false;
    bool LabelLong = false;
    bool LockColors = false;
    int ColorCount = 0;

    // Floating selections.
    bool FreeSelection = false;
    bool FreePasted = false;
    bool SelPasted = false;
    PointAPI CursorPos;

    // Zoom bookkeeping shared by the zoom commands and the magnifier.
    int ZoomOldWidth = 0;
    double ZoomRatio = 0;
    double ScrollRatioV = 0;
    double ScrollRatioH = 0;

    // The last temporary picture file made for a picture fix.
    QString TempFile;

    // Channels of the last split colour (colour-shift brush, frame styles).
    std::int32_t SplitRed = 0;
    std::int32_t SplitGreen = 0;
    std::int32_t SplitBlue = 0;

    // Image operations: effects, frames wizard, resize.
    int FiltIndex = 0;
    int FiltLevel = 0;
    bool FiltCancel = false;
    int BWizStyle = 0;
    int BWizWidth = 0;
    int BWizFrameWidth = 0;
    int BWizHighlight = 0;
    int BWizShadow = 0;
    orv::OleColor BWizColor = 0;
    bool BWizOutline = false;
    bool BWizInnerLine = false;
    bool BWizCancel = false;
    double ResizeRatio = 0;
    std::int32_t ResizeWidth = 0;  // twips
    std::int32_t ResizeHeight = 0; // twips
    bool ResizeCancel = false;
};

// The program's one tool state.
ToolState& toolState();
// Back to the start values (tests).
void resetToolState();

} // namespace zuvov
