#pragma once
// The frame's tile arrangements: Tile vertical puts the windows side by
// side in columns, Tile horizontal stacks them in rows; with more than three
// windows both fill a grid, the extra windows going to the last columns
// (rows). Cascade steps the windows down and right by a title bar each,
// every window keeping its own (restored) size where the area holds it. The
// paint program and the text editor arrange their windows alike.

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace orv {

// Arrangement codes of the Window menu.
enum class Arrange { Cascade = 0, TileHorizontal = 1, TileVertical = 2 };

// Rectangles for `count` windows in `area`, in window order.
QList<QRect> tileRects(int count, const QRect& area, bool vertical);

// Rectangles for windows of the given sizes, bottom of the stack first,
// each `step` pixels down and right of the one before; a size is cut to what
// the area holds from its place, and the steps start again at the area's
// corner before a window would be left less than `minimum` pixels.
QList<QRect> cascadeRects(const QList<QSize>& sizes, const QRect& area, int step, int minimum);

// Cascades the area's shown sub-windows that are not minimised, bottom of
// the stack first, a title bar apart, each within three quarters of the area
// so the ones behind keep an edge. A window smaller than four steps (one
// maximised from the start has no restored size of its own) asks
// `roomFor(window, frame, minimum)`, when given, for the size it needs.
// The MDI area's own cascade sizes windows by their hints instead, which
// can leave a bare title bar.
using CascadeRoom = std::function<QSize(QMdiSubWindow* window, int step, int minimum)>;
void cascadeSubWindows(QMdiArea& area, const CascadeRoom& roomFor = {});

// Tiles the area's shown sub-windows that are not minimised (maximised ones
// come back to normal size first).
void tileSubWindows(QMdiArea& area, bool vertical);

// The Window menu's list of sub-windows below what the menu holds: a
// separator, then "&1 caption", "&2 caption"... (from 10 on without an
// access key), the current one checked; choosing one activates it. `added`
// holds what an earlier call added, which goes first.
void fillWindowList(QMenu& menu, QMdiArea& area, QList<QAction*>& added);

} // namespace orv
