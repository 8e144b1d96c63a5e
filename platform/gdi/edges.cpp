/*
 * Draws 3-D box edges, hatch fills and picture tiling straight into a surface's pixel rows.
 * DrawEdge looks up the system colours and hands each requested ring to ring(), which splits it
 * into hline and vline runs; those two clip, so a box may hang over the surface. fillHatch asks
 * hatchCovers about each pixel, while fillPattern picks source pixels by remainder. Both clip
 * their box to the surface before the first write, and no state is kept between calls.
 */
#include "gdi/edges.h"

namespace orv::gdi {

namespace {

void hline(Surface& s, int x0, int x1, int y, QRgb c)
{
    if (y < 0 || y >= s.height())
        return;
    // Ends are clipped, not rejected: a run from -3 to 5 paints columns 0 to 4. If clipping leaves
    // x0 >= x1, the loop does not run.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.width());
    QRgb* row = s.scanLine(y);
    for (int x = x0; x < x1; ++x)
        row[x] = c;
}

void vline(Surface& s, int x, int y0, int y1, QRgb c)
{
    if (x < 0 || x >= s.width())
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, s.height());
    for (int y = y0; y < y1; ++y)
        s.scanLine(y)[x] = c;
}

// One ring inside [l, r) x [t, b).
void ring(Surface& s, int l, int t, int r, int b, OleColor topLeft, OleColor bottomRight, unsigned flags)
{
    // Catches the inner ring of a thin box: with all sides set, a box 1 pixel wide arrives here
    // with r = l - 1.
    if (r <= l || b <= t)
        return;
    const QRgb tl = Surface::toNative(topLeft), br = Surface::toNative(bottomRight);
    if (flags & BF_TOP)
        hline(s, l, r - 1, t, tl);
    if (flags & BF_LEFT)
        vline(s, l, t, b - 1, tl);
    if (flags & BF_BOTTOM)
        hline(s, l, r, b - 1, br);
    if (flags & BF_RIGHT)
        vline(s, r - 1, t, b, br);
}

} // namespace

bool DrawEdge(Surface& s, const QRect& box, unsigned edge, unsigned flags)
{
    if (s.isNull() || box.width() <= 0 || box.height() <= 0)
        return false;
    int l = box.left(), t = box.top(), r = box.left() + box.width(), b = box.top() + box.height();
    using namespace syscolor;
    const OleColor light = systemColor(Light3D), dark = systemColor(DarkShadow3D),
                   shadow = systemColor(ButtonShadow), high = systemColor(ButtonHighlight);
    if (edge & BDR_RAISEDOUTER)
        ring(s, l, t, r, b, light, dark, flags);
    else if (edge & BDR_SUNKENOUTER)
        ring(s, l, t, r, b, shadow, high, flags);
    // The inner ring sits inside the sides the outer one took.
    if (flags & BF_LEFT) ++l;
    if (flags & BF_TOP) ++t;
    if (flags & BF_RIGHT) --r;
    if (flags & BF_BOTTOM) --b;
    if (edge & BDR_RAISEDINNER)
        ring(s, l, t, r, b, high, shadow, flags);
    else if (edge & BDR_SUNKENINNER)
        ring(s, l, t, r, b, dark, light, flags);
    return true;
}

bool hatchCovers(int style, int x, int y)
{
    // The mask also works left of and above the origin: -1 & 7 is 7, so the 8-pixel period
    // continues without a break.
    const int u = x & 7, v = y & 7;
    switch (style) {
    case HS_HORIZONTAL: return v == 0;
    case HS_VERTICAL: return u == 0;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u + v == 7;
    case HS_CROSS: return u == 0 || v == 0;
    case HS_DIAGCROSS: return u == v || u + v == 7;
    default: return false;
    }
}

bool fillHatch(Surface& s, const QRect& box, int style, OleColor lineColor, OleColor back, bool opaque)
{
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS || s.isNull())
        return false;
    const QRect r = box.normalized().intersected(s.rect());
    const QRgb fg = Surface::toNative(lineColor), bg = Surface::toNative(back);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = s.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (hatchCovers(style, x, y))
                row[x] = fg;
            else if (opaque)
                row[x] = bg;
        }
    }
    return true;
}

bool fillPattern(Surface& s, const QRect& box, const QImage& pattern)
{
    if (pattern.isNull() || s.isNull())
        return false;
    // The rows are read as QRgb below, so the picture must first have 32-bit pixels.
    const QImage p = pattern.convertToFormat(QImage::Format_RGB32);
    const int pw = p.width(), ph = p.height();
    const QRect r = box.normalized().intersected(s.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The clipped box has no negative coordinates, so the remainder is a valid row index: with
        // ph = 5, row 12 takes source row 2.
        const QRgb* src = reinterpret_cast<const QRgb*>(p.constScanLine(y % ph));
        QRgb* row = s.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] = src[x % pw] | 0xFF000000u;
    }
    return true;
}

} // namespace orv::gdi
