#pragma once
// The frame's tile arrangements: Tile vertical puts the windows side by
// side in columns, Tile horizontal stacks them in rows; with more than three
// windows both fill a grid, the extra windows going to the last columns
// (rows). Cascade is the MDI area's own.

#include <QList>
#include <QRect>

namespace zuvov {

// Arrangement codes of the Window menu.
enum class Arrange { Cascade = 0, TileHorizontal = 1, TileVertical = 2 };

// Rectangles for `count` windows in `area`, in window order.
QList<QRect> tileRects(int count, const QRect& area, bool vertical);

} // namespace zuvov
