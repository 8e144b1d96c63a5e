#pragma once
// Mod_API: the scroll bars' helpers: the mouse-over test, the thumb colour
// schemes and a one-line pen drawing.

#include "color/color.h"
#include "gdi/gdi.h"

#include <QWidget>

namespace orv::skin {

// colours(look, line): look 0 normal, 1 hover, 2 pressed; line 0..15 across the thumb.
using ColorTable = OleColor[3][16];

// True when the topmost widget under the pointer is `hWnd` itself.
bool IsMouseOver(const QWidget* hWnd);
// The 48 colours of scheme 0 (blue), 1 (olive green) or any other (silver).
void FillColorScheme(long scheme, ColorTable& colours);
// A solid pen line from (x1, y1) to (x2, y2), the end point left out; the
// DC's pen is as it was afterwards.
void DrawPenLine(gdi::DC& hDC, int x1, int y1, int x2, int y2, OleColor colour, int width);

} // namespace orv::skin
