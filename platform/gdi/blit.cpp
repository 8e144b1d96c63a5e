// Block transfers, stretching and key-colour regions.

#include "gdi/gdi.h"
#include "gdi/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace orv::gdi {

using detail::applyRop3;

namespace {

// The pixels a stretching copy reads: the source itself, or a copy of it
// when the source is the picture being written.
const QImage* readableSource(const Surface& src, const Surface& dst, QImage& copy)
{
    if (&src != &dst)
        return &src.image();
    copy = src.image().copy();
    return &copy;
}

constexpr QRgb kAlpha = 0xFF000000u;
constexpr QRgb kRgbMask = 0x00FFFFFFu;

unsigned ropCode(std::uint32_t rop)
{
    return (rop >> 16) & 0xFFu;
}

bool usesSource(unsigned code)
{
    // The result depends on S when swapping S changes the truth table.
    return ((code >> 2) & 0x33u) != (code & 0x33u);
}

// One row: d[i] = op(s[i], d[i]). s may be null for ops without a source.
void ropRow(unsigned code, QRgb pattern, QRgb* d, const QRgb* s, int n)
{
    switch (code) {
    case 0xCC: std::memmove(d, s, static_cast<size_t>(n) * sizeof(QRgb)); return;
    case 0x88: for (int i = 0; i < n; ++i) d[i] = (d[i] & s[i]) | kAlpha; return;
    case 0xEE: for (int i = 0; i < n; ++i) d[i] = d[i] | s[i] | kAlpha; return;
    case 0x66: for (int i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) | kAlpha; return;
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i] | kAlpha; return;
    case 0x44: for (int i = 0; i < n; ++i) d[i] = (s[i] & ~d[i]) | kAlpha; return;
    case 0x11: for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]) | kAlpha; return;
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i] | kAlpha; return;
    case 0x00: std::fill(d, d + n, kAlpha); return;
    case 0xFF: std::fill(d, d + n, 0xFFFFFFFFu); return;
    case 0xF0: std::fill(d, d + n, pattern | kAlpha); return;
    case 0x5A: for (int i = 0; i < n; ++i) d[i] = (d[i] ^ pattern) | kAlpha; return;
    case 0xAA: return;
    default:
        for (int i = 0; i < n; ++i)
            d[i] = applyRop3(code, pattern, s ? s[i] : 0, d[i]);
        return;
    }
}

// For one axis: destination index -> first source index and count, or
// nothing when the whole range lies outside the source.
struct AxisMap {
    int d0 = 0, d1 = 0;      // destination range [d0, d1) that has a source
    std::vector<int> first;  // indexed by d - d0
    std::vector<int> count;
};

// A source position as an index; positions far beyond any picture stay far
// beyond it instead of overflowing the conversion.
long long sourceIndex(double v)
{
    constexpr double limit = 4611686018427387904.0; // 2^62
    return static_cast<long long>(std::clamp(v, -limit, limit));
}

// Destination [dpos, dpos + dlen) within [0, dlimit), source [spos, spos +
// slen) within [0, slimit); lengths are positive here, `flip` mirrors.
AxisMap mapAxis(int dpos, int dlen, int dlimit, double spos, double slen, int slimit, bool flip, bool combine)
{
    AxisMap m;
    const int lo = std::max(dpos, 0);
    const int hi = static_cast<int>(std::min<long long>(static_cast<long long>(dpos) + dlen, dlimit));
    if (lo >= hi)
        return m;
    const double k = slen / dlen;
    const bool shrink = combine && slen > dlen;
    std::vector<int> first, count;
    int start = -1, end = -1;
    for (int d = lo; d < hi; ++d) {
        const int t = flip ? dlen - 1 - (d - dpos) : d - dpos;
        long long a, b;
        if (shrink) {
            // Source pixels whose centres fall into this destination pixel.
            a = sourceIndex(std::ceil(spos + t * k - 0.5));
            b = sourceIndex(std::ceil(spos + (t + 1) * k - 0.5));
            if (b <= a)
                b = a + 1;
        } else {
            a = sourceIndex(std::floor(spos + (t + 0.5) * k));
            b = a + 1;
        }
        a = std::max<long long>(a, 0);
        b = std::min<long long>(b, slimit);
        if (a >= b) {
            if (start >= 0 && end < 0)
                end = d; // the mapping is monotonic: nothing valid follows
            continue;
        }
        if (start < 0)
            start = d;
        if (end >= 0)
            continue;
        first.push_back(static_cast<int>(a));
        count.push_back(static_cast<int>(b - a));
    }
    if (start < 0)
        return m;
    m.d0 = start;
    m.d1 = start + static_cast<int>(first.size());
    m.first = std::move(first);
    m.count = std::move(count);
    return m;
}

bool normaliseExtent(int& pos, int& len, bool& flip)
{
    if (len < 0) {
        const long long p = static_cast<long long>(pos) + len;
        if (p < INT_MIN || len == INT_MIN)
            return false;
        pos = static_cast<int>(p);
        len = -len;
        flip = !flip;
    }
    return len > 0;
}

bool normaliseExtentF(double& pos, double& len, bool& flip)
{
    if (!std::isfinite(pos) || !std::isfinite(len))
        return false;
    if (len < 0) {
        pos += len;
        len = -len;
        flip = !flip;
    }
    return len > 0;
}

} // namespace

bool bitBlt(Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy, std::uint32_t rop,
            OleColor brush)
{
    if (dst.isNull() || w <= 0 || h <= 0)
        return false;
    const unsigned code = ropCode(rop);
    const bool needSrc = usesSource(code);
    if (needSrc && (!src || src->isNull()))
        return false;

    // Clip to the destination, then to the source.
    // In 64 bits until the range is known to be non-empty: far-off source
    // offsets must not wrap back into the picture.
    long long cx0 = std::max(x, 0), cy0 = std::max(y, 0);
    long long cx1 = std::min<long long>(static_cast<long long>(x) + w, dst.width());
    long long cy1 = std::min<long long>(static_cast<long long>(y) + h, dst.height());
    if (needSrc) {
        cx0 = std::max<long long>(cx0, static_cast<long long>(x) - sx);
        cy0 = std::max<long long>(cy0, static_cast<long long>(y) - sy);
        cx1 = std::min<long long>(cx1, static_cast<long long>(x) - sx + src->width());
        cy1 = std::min<long long>(cy1, static_cast<long long>(y) - sy + src->height());
    }
    if (cx0 >= cx1 || cy0 >= cy1)
        return true;
    const int x0 = static_cast<int>(cx0), y0 = static_cast<int>(cy0);
    const int x1 = static_cast<int>(cx1), y1 = static_cast<int>(cy1);
    const int n = x1 - x0;
    const QRgb pattern = Surface::toNative(brush) & kRgbMask;

    // Same picture: a plain copy walks rows away from the overlap; other
    // ops read from a copy of the source rectangle.
    std::optional<QImage> copy;
    const bool same = needSrc && src == &dst;
    if (same && code != 0xCC) {
        copy = dst.image().copy(static_cast<int>(cx0 - x + sx), static_cast<int>(cy0 - y + sy), n, y1 - y0);
    }
    auto sourceRow = [&](int dy) -> const QRgb* {
        if (!needSrc)
            return nullptr;
        if (copy)
            return reinterpret_cast<const QRgb*>(copy->constScanLine(dy - y0));
        return src->constScanLine(static_cast<int>(static_cast<long long>(dy) - y + sy)) + (cx0 - x + sx);
    };
    const bool upwards = same && code == 0xCC && (sy < y);
    for (int i = 0; i < y1 - y0; ++i) {
        const int dy = upwards ? y1 - 1 - i : y0 + i;
        ropRow(code, pattern, dst.scanLine(dy) + x0, sourceRow(dy), n);
    }
    return true;
}

// halftone.cpp: the averaging stretch of a whole-pixel rectangle.
bool halftoneBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh);

bool stretchBltF(Surface& dst, int x, int y, int w, int h, const Surface& src, double sx, double sy, double sw,
                 double sh, std::uint32_t rop, StretchMode mode)
{
    if (dst.isNull() || src.isNull())
        return false;
    if (mode == HALFTONE) {
        // Averaging needs a plain copy of a whole-pixel rectangle the right
        // way round; anything else takes the nearest pixel.
        const bool whole = sx == std::floor(sx) && sy == std::floor(sy) && sw == std::floor(sw) && sh == std::floor(sh);
        if (whole && rop == SRCCOPY && w > 0 && h > 0 && sw > 0 && sh > 0 && &dst != &src)
            return halftoneBlt(dst, x, y, w, h, src, static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sw),
                               static_cast<int>(sh));
        mode = COLORONCOLOR;
    }
    bool flipX = false, flipY = false;
    if (!normaliseExtent(x, w, flipX) || !normaliseExtent(y, h, flipY) || !normaliseExtentF(sx, sw, flipX)
        || !normaliseExtentF(sy, sh, flipY))
        return false;

    const bool combine = mode != COLORONCOLOR;
    const AxisMap mx = mapAxis(x, w, dst.width(), sx, sw, src.width(), flipX, combine);
    const AxisMap my = mapAxis(y, h, dst.height(), sy, sh, src.height(), flipY, combine);
    if (mx.d0 >= mx.d1 || my.d0 >= my.d1)
        return true;

    QImage srcCopy;
    const QImage* sImg = readableSource(src, dst, srcCopy);
    const unsigned code = ropCode(rop);
    const int n = mx.d1 - mx.d0;
    const bool singleX = std::all_of(mx.count.begin(), mx.count.end(), [](int c) { return c == 1; });
    const bool contiguous = singleX && !flipX && mx.first.back() - mx.first.front() == n - 1;
    std::vector<QRgb> gathered(static_cast<size_t>(n));
    const bool andMode = mode == BLACKONWHITE;

    int prevRow = -1;
    int prevCount = 0;
    QRgb* prevDst = nullptr;
    for (int dy = my.d0; dy < my.d1; ++dy) {
        const int r0 = my.first[dy - my.d0];
        const int rc = my.count[dy - my.d0];
        QRgb* d = dst.scanLine(dy) + mx.d0;
        // A destination row fed by the same source rows as the previous one
        // is a copy of it, when the op does not read the destination.
        if (code == 0xCC && r0 == prevRow && rc == prevCount && prevDst) {
            std::memcpy(d, prevDst, static_cast<size_t>(n) * sizeof(QRgb));
            prevDst = d;
            continue;
        }
        const QRgb* s = reinterpret_cast<const QRgb*>(sImg->constScanLine(r0));
        const QRgb* row;
        if (rc == 1 && contiguous) {
            row = s + mx.first.front();
        } else if (rc == 1 && singleX) {
            for (int i = 0; i < n; ++i)
                gathered[i] = s[mx.first[i]];
            row = gathered.data();
        } else {
            // Combine a block of source pixels per destination pixel.
            for (int i = 0; i < n; ++i) {
                QRgb acc = andMode ? 0xFFFFFFFFu : 0u;
                for (int r = r0; r < r0 + rc; ++r) {
                    const QRgb* sr = reinterpret_cast<const QRgb*>(sImg->constScanLine(r));
                    for (int c = mx.first[i]; c < mx.first[i] + mx.count[i]; ++c)
                        acc = andMode ? (acc & sr[c]) : (acc | sr[c]);
                }
                gathered[i] = acc | kAlpha;
            }
            row = gathered.data();
        }
        ropRow(code, 0, d, row, n);
        prevRow = r0;
        prevCount = rc;
        prevDst = d;
    }
    return true;
}

bool stretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                std::uint32_t rop, StretchMode mode)
{
    return stretchBltF(dst, x, y, w, h, src, sx, sy, sw, sh, rop, mode);
}

bool transparentBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                    OleColor key)
{
    if (dst.isNull() || src.isNull())
        return false;
    bool flipX = false, flipY = false;
    if (!normaliseExtent(x, w, flipX) || !normaliseExtent(y, h, flipY) || !normaliseExtent(sx, sw, flipX)
        || !normaliseExtent(sy, sh, flipY))
        return false;
    const AxisMap mx = mapAxis(x, w, dst.width(), sx, sw, src.width(), flipX, false);
    const AxisMap my = mapAxis(y, h, dst.height(), sy, sh, src.height(), flipY, false);
    if (mx.d0 >= mx.d1 || my.d0 >= my.d1)
        return true;
    QImage srcCopy;
    const QImage* sImg = readableSource(src, dst, srcCopy);
    const QRgb k = Surface::toNative(key) & kRgbMask;
    for (int dy = my.d0; dy < my.d1; ++dy) {
        const QRgb* s = reinterpret_cast<const QRgb*>(sImg->constScanLine(my.first[dy - my.d0]));
        QRgb* d = dst.scanLine(dy);
        for (int dx = mx.d0; dx < mx.d1; ++dx) {
            const QRgb p = s[mx.first[dx - mx.d0]];
            if ((p & kRgbMask) != k)
                d[dx] = p | kAlpha;
        }
    }
    return true;
}

QRegion regionWithoutColor(const Surface& s, OleColor key)
{
    QRegion region;
    if (s.isNull())
        return region;
    const QRgb k = Surface::toNative(key) & kRgbMask;
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band, row; // runs [x0, x1)
    int bandTop = 0;
    auto flush = [&](int bottom) {
        for (const auto& [x0, x1] : band)
            rects.emplace_back(x0, bandTop, x1 - x0, bottom - bandTop);
    };
    const int w = s.width();
    for (int y = 0; y < s.height(); ++y) {
        row.clear();
        const QRgb* p = s.constScanLine(y);
        int x = 0;
        while (x < w) {
            while (x < w && (p[x] & kRgbMask) == k)
                ++x;
            const int start = x;
            while (x < w && (p[x] & kRgbMask) != k)
                ++x;
            if (x > start)
                row.emplace_back(start, x);
        }
        // Rows with the same runs share one band of taller rectangles.
        if (row != band) {
            flush(y);
            band.swap(row);
            bandTop = y;
        }
    }
    flush(s.height());
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace orv::gdi
