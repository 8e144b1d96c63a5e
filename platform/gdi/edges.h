#pragma once
// Three-dimensional edges, hatch brushes and pattern brushes on a surface,
// as the classic device context draws them.
//
// DrawEdge paints up to two 1-pixel rings inside a box (right and bottom
// exclusive): the outer ring on the box's edge, the inner one a pixel
// inside it. Each ring's top and left sides take one colour, its bottom and
// right sides another (the bottom-right colour owns the top-right and
// bottom-left corners):
//   raised outer: 3-D light / dark shadow     sunken outer: shadow / highlight
//   raised inner: highlight / shadow          sunken inner: dark shadow / 3-D light
// So EDGE_ETCHED (sunken outer + raised inner) is a grey groove with a white
// line inside it, EDGE_BUMP the opposite ridge.
//
// Hatch and pattern brushes repeat every 8 pixels (a pattern: its own size)
// from the surface origin, whatever box they fill.

#include "gdi/gdi.h"

namespace orv::gdi {

constexpr unsigned BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
                   EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
                   BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// Paints the edge's rings on the sides named by `flags`. False for an empty
// box or a surface without pixels.
bool DrawEdge(Surface& s, const QRect& box, unsigned edge, unsigned flags);

// Hatch styles.
enum HatchStyle : int {
    HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5
};
// Whether the hatch of `style` covers pixel (x, y) (any coordinates). A
// style outside 0..5 covers nothing.
bool hatchCovers(int style, int x, int y);

// Fills the box with the hatch in `lineColor`; between the lines the
// background colour when `opaque`, else the picture stays. False for a
// style outside 0..5 (nothing is drawn).
bool fillHatch(Surface& s, const QRect& box, int style, OleColor lineColor, OleColor back, bool opaque);

// PATCOPY with a pattern brush made from `pattern`: the box is tiled with the
// picture from the surface origin. False (nothing drawn) for a null pattern.
bool fillPattern(Surface& s, const QRect& box, const QImage& pattern);

} // namespace orv::gdi
