#pragma once
// Pixel sets built row by row, then painted once with a draw mode.

#include "gdi/gdi.h"

#include <algorithm>
#include <map>
#include <vector>

namespace orv::gdi::detail {

// Result of a binary raster op (1..16) on the 24 colour bits; alpha forced.
inline QRgb applyRop2(int rop2, QRgb pen, QRgb dst)
{
    const unsigned code = static_cast<unsigned>(rop2 - 1) & 0xFu;
    QRgb r = 0;
    if (code & 8u) r |= pen & dst;
    if (code & 4u) r |= pen & ~dst;
    if (code & 2u) r |= ~pen & dst;
    if (code & 1u) r |= ~pen & ~dst;
    return r | 0xFF000000u;
}

// Whether painting a pixel twice in this mode is the same as once.
inline bool idempotentRop2(int rop2)
{
    for (QRgb p : {0u, 1u})
        for (QRgb d : {0u, 1u}) {
            const QRgb once = applyRop2(rop2, p, d) & 1u;
            if ((applyRop2(rop2, p, once) & 1u) != once)
                return false;
        }
    return true;
}

// Ternary op by its truth-table byte (bits indexed by P<<2 | S<<1 | D).
inline QRgb applyRop3(unsigned code, QRgb p, QRgb s, QRgb d)
{
    QRgb r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i)))
            continue;
        r |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
    }
    return r | 0xFF000000u;
}

class Coverage {
public:
    struct Span {
        int x0, x1; // [x0, x1)
    };
    // Only rows [0, rowLimit) and columns [0, colLimit) can ever be painted.
    explicit Coverage(int rowLimit = 1 << 30, int colLimit = 1 << 30) : rowLimit_(rowLimit), colLimit_(colLimit) {}
    explicit Coverage(const Surface* s) : Coverage(s ? s->height() : 0, s ? s->width() : 0) {}

    void addSpan(int y, int x0, int x1)
    {
        if (y < 0 || y >= rowLimit_)
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, colLimit_);
        if (x1 <= x0)
            return;
        rows_[y].push_back({x0, x1});
        normal_ = false;
    }
    void addPixel(int x, int y) { addSpan(y, x, x + 1); }
    // Adds a dot of pen width w with its reference pixel at (x, y).
    void addDot(int x, int y, int w);

    void normalize();
    void subtract(const Coverage& other); // both normalised afterwards
    bool empty() const { return rows_.empty(); }
    bool contains(int x, int y) const;

    void paint(Surface& s, int rop2, OleColor c);
    const std::map<int, std::vector<Span>>& rows() const { return rows_; }

private:
    int rowLimit_;
    int colLimit_;
    std::map<int, std::vector<Span>> rows_;
    bool normal_ = true;
};

// Per-row spans of the dot of width w, relative to the reference pixel.
struct DotRow {
    int dy, x0, x1;
};
const std::vector<DotRow>& dotShape(int w);

// Pixels of a line from (x0, y0) to (x1, y1), both ends included.
template <class F>
void bresenham(int x0, int y0, int x1, int y1, F&& plot)
{
    const long long dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const long long dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int stepX = x1 >= x0 ? 1 : -1;
    const int stepY = y1 >= y0 ? 1 : -1;
    int x = x0, y = y0;
    if (dx >= dy) {
        long long err = 2 * dy - dx;
        for (long long i = 0; i <= dx; ++i) {
            plot(x, y);
            if (err > 0) {
                y += stepY;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += stepX;
        }
    } else {
        long long err = 2 * dx - dy;
        for (long long i = 0; i <= dy; ++i) {
            plot(x, y);
            if (err > 0) {
                x += stepX;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += stepY;
        }
    }
}

} // namespace orv::gdi::detail
