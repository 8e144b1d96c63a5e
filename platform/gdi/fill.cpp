// Scan-line flood fill (4-connected), iterative with a stack of row segments.

#include "gdi/gdi.h"

#include <vector>

namespace orv::gdi {

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFFu;

// Heckbert's seed fill: each stack entry is a row segment [xl, xr] already
// known to touch the area, with the direction dy to look in next. Pixels are
// read mostly once from each neighbouring row. `inside` must turn false for a
// pixel once `set` has run on it.
template <class Inside, class Set>
void seedFill(int width, int height, int x, int y, Inside&& inside, Set&& set)
{
    struct Seg {
        int y, xl, xr, dy;
    };
    std::vector<Seg> stack;
    stack.reserve(1024);
    auto push = [&](int sy, int xl, int xr, int dy) {
        if (sy + dy >= 0 && sy + dy < height)
            stack.push_back({sy, xl, xr, dy});
    };
    push(y, x, x, 1);
    push(y + 1, x, x, -1);
    while (!stack.empty()) {
        const Seg seg = stack.back();
        stack.pop_back();
        const int row = seg.y + seg.dy;
        const int x1 = seg.xl, x2 = seg.xr, dy = seg.dy;
        int cx = x1;
        // Extend leftwards from x1.
        while (cx >= 0 && inside(cx, row)) {
            set(cx, row);
            --cx;
        }
        int l;
        if (cx >= x1)
            goto skip;
        l = cx + 1;
        if (l < x1)
            push(row, l, x1 - 1, -dy); // leak on the left
        cx = x1 + 1;
        do {
            while (cx < width && inside(cx, row)) {
                set(cx, row);
                ++cx;
            }
            push(row, l, cx - 1, dy);
            if (cx > x2 + 1)
                push(row, x2 + 1, cx - 1, -dy); // leak on the right
        skip:
            for (++cx; cx <= x2 && !inside(cx, row); ++cx) {
            }
            l = cx;
        } while (cx <= x2);
    }
}

// The surface fill on 32-bit rows: the same segment walk as seedFill with
// the row's address taken once per segment and the runs scanned as plain
// loops, so that filling a large area costs little more than writing it.
void surfaceFill(QRgb* bits, qsizetype stride, int width, int height, int x, int y, QRgb key, QRgb value)
{
    struct Seg {
        int y, xl, xr, dy;
    };
    std::vector<Seg> stack;
    stack.reserve(1024);
    auto push = [&](int sy, int xl, int xr, int dy) {
        if (sy + dy >= 0 && sy + dy < height)
            stack.push_back({sy, xl, xr, dy});
    };
    auto inside = [key](QRgb p) { return (p & kRgbMask) == key; };
    push(y, x, x, 1);
    push(y + 1, x, x, -1);
    while (!stack.empty()) {
        const Seg seg = stack.back();
        stack.pop_back();
        const int row = seg.y + seg.dy;
        const int x1 = seg.xl, x2 = seg.xr, dy = seg.dy;
        QRgb* line = bits + qsizetype(row) * stride;
        int cx = x1;
        while (cx >= 0 && inside(line[cx]))
            line[cx--] = value;
        int l;
        if (cx >= x1)
            goto skip;
        l = cx + 1;
        if (l < x1)
            push(row, l, x1 - 1, -dy);
        cx = x1 + 1;
        do {
            // Whole blocks of eight first: the test and the stores of a
            // block vectorise, so a wide run costs about what writing it does.
            while (cx + 8 <= width) {
                bool all = true;
                for (int k = 0; k < 8; ++k)
                    all &= inside(line[cx + k]);
                if (!all)
                    break;
                for (int k = 0; k < 8; ++k)
                    line[cx + k] = value;
                cx += 8;
            }
            while (cx < width && inside(line[cx]))
                line[cx++] = value;
            push(row, l, cx - 1, dy);
            if (cx > x2 + 1)
                push(row, x2 + 1, cx - 1, -dy);
        skip:
            for (++cx; cx <= x2 && !inside(line[cx]); ++cx) {
            }
            l = cx;
        } while (cx <= x2);
    }
}

} // namespace

bool floodFill(Surface& s, int x, int y, OleColor color, FloodFillType type, OleColor fill)
{
    if (!s.contains(x, y))
        return false;
    const int w = s.width(), h = s.height();
    const QRgb key = Surface::toNative(color) & kRgbMask;
    const QRgb value = Surface::toNative(fill);
    QRgb* bits = s.scanLine(0);
    const qsizetype stride = s.image().bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto at = [bits, stride](int px, int py) -> QRgb& { return bits[py * stride + px]; };

    if (type == FLOODFILLSURFACE) {
        if ((at(x, y) & kRgbMask) != key)
            return false;
        if ((value & kRgbMask) == key)
            return true; // filling with the same colour changes nothing
        surfaceFill(bits, stride, w, h, x, y, key, value);
        return true;
    }

    // Border mode: everything up to the border colour. A filled pixel may
    // still not be of the border colour, so visited pixels are marked.
    if ((at(x, y) & kRgbMask) == key)
        return false;
    std::vector<unsigned char> done(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    seedFill(
        w, h, x, y,
        [&](int px, int py) {
            return !done[static_cast<size_t>(py) * w + px] && (at(px, py) & kRgbMask) != key;
        },
        [&](int px, int py) {
            done[static_cast<size_t>(py) * w + px] = 1;
            at(px, py) = value;
        });
    return true;
}

} // namespace orv::gdi
