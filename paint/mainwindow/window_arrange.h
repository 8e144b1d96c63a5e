#pragma once
// The frame's tile arrangements: Tile vertical puts the windows side by
// side in columns, Tile horizontal stacks them in rows; with more than three
// windows both fill a grid, the extra windows going to the last columns
// (rows). Cascade steps the windows down and right by a title bar each,
// every window keeping its own (restored) size where the area holds it.

#include <QList>
#include <QRect>
#include <QSize>

namespace zuvov {

// Arrangement codes of the Window menu.
enum class Arrange { Cascade = 0, TileHorizontal = 1, TileVertical = 2 };

// Rectangles for `count` windows in `area`, in window order.
QList<QRect> tileRects(int count, const QRect& area, bool vertical);

// Rectangles for windows of the given sizes, bottom of the stack first,
// each `step` pixels down and right of the one before; a size is cut to what
// the area holds from its place, and the steps start again at the area's
// corner before a window would be left less than `minimum` pixels.
QList<QRect> cascadeRects(const QList<QSize>& sizes, const QRect& area, int step, int minimum);

} // namespace zuvov
