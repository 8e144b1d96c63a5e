/*
 * Draws straight into the pixels of a QImage, clipping writes to its bounds so that callers may
 * pass coordinates hanging over an edge. Scan lines are treated as QRgb arrays, so a destination
 * image must have 32-bit pixels. DrawBox and the disabled form of DrawStateImage resolve system
 * colours themselves; lines, single pixels and masked copies only cut the value to 24 bits, so a
 * system colour has to pass through ResolveColor first.
 */
#include "gdi_pixels.h"

#include <algorithm>
#include <cstdlib>

namespace orv::ctl {

namespace {
int clamp255(int v) { return std::clamp(v, 0, 255); }

inline bool inside(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height();
}

inline void put(QImage& img, int x, int y, QRgb v)
{
    if (inside(img, x, y))
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = v;
}
} // namespace

OleColor ResolveColor(OleColor c)
{
    if (c <= 0xFFFFFFu)
        return c;
    // Only the low 24 bits select the entry: 0x8000000F asks for system colour 15.
    return translateColor(systemColor(static_cast<int>(c & 0xFFFFFFu)));
}

OleColor ShadeColor(OleColor c, int k)
{
    const int r = static_cast<int>(c % 256);
    const int g = static_cast<int>((c / 256) % 256);
    // Blue moves in proportion to itself: with k = 10 a blue of 96 gains 960 / 192 = 5 while red
    // and green gain 10, and a blue of 0 stays 0.
    const int b = static_cast<int>((c / 65536) % 256);
    // C++ integer division truncates toward zero, as the operator does here.
    return RGB(clamp255(r + k), clamp255(g + k), clamp255(b + (b * k) / 192));
}

OleColor AddRGB(OleColor c, int dr, int dg, int db)
{
    return RGB(clamp255(redOf(c) + dr), clamp255(greenOf(c) + dg), clamp255(blueOf(c) + db));
}

void SetPixelV(QImage& img, int x, int y, OleColor c) { put(img, x, y, toQRgb(c & 0xFFFFFFu)); }

OleColor GetPixel(const QImage& img, int x, int y)
{
    // The result outside the image lies above 0xFFFFFF, so it cannot be confused with a pixel's
    // colour.
    if (!inside(img, x, y))
        return 0xFFFFFFFFu;
    return fromQRgb(img.pixel(x, y));
}

void DrawLine(QImage& img, int x1, int y1, int x2, int y2, OleColor c)
{
    const QRgb v = toQRgb(c & 0xFFFFFFu);
    // Bresenham from the start point, stopping before the end point.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    // Both tests may pass in one round, which makes a diagonal step. From (0,0) to (3,1) this sets
    // (0,0), (1,0) and (2,1); equal start and end points set nothing.
    while (x != x2 || y != y2) {
        put(img, x, y, v);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DrawBox(QImage& img, int x1, int y1, int x2, int y2, OleColor c, bool fill)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    const QRgb v = toQRgb(ResolveColor(c));
    if (fill) {
        // A box wholly left of the image, say x1 = -10 and x2 = -5, gives l = 0 and r = -5; taking
        // max(l, r) as the end makes the range empty instead of reversed.
        const int l = std::max(x1, 0), r = std::min(x2, img.width());
        for (int y = std::max(y1, 0); y < std::min(y2, img.height()); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            std::fill(line + l, line + std::max(l, r), v);
        }
        return;
    }
    // Corners are written by both loops, which does no harm with a solid colour.
    for (int x = x1; x < x2; ++x) {
        put(img, x, y1, v);
        put(img, x, y2 - 1, v);
    }
    for (int y = y1; y < y2; ++y) {
        put(img, x1, y, v);
        put(img, x2 - 1, y, v);
    }
}

void DrawFocusRect(QImage& img, const QRect& r)
{
    // QRect::right() is left + width - 1, so the exclusive edges are computed from the width and
    // height.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    if (rr <= l || b <= t)
        return;
    // The dots follow the parity of the image coordinates, not of the rectangle. Inverting the
    // same frame twice brings opaque pixels back.
    auto invert = [&](int x, int y) {
        if (inside(img, x, y) && ((x + y) % 2 == 0)) {
            auto* p = reinterpret_cast<QRgb*>(img.scanLine(y)) + x;
            *p = (*p ^ 0x00FFFFFFu) | 0xFF000000u;
        }
    };
    for (int x = l; x < rr; ++x) {
        invert(x, t);
        // In a rectangle one pixel high the top and bottom rows coincide; a second inversion would
        // erase the first.
        if (b - 1 != t)
            invert(x, b - 1);
    }
    // The corners belong to the horizontal runs, so the sides start one row in and end one row
    // early.
    for (int y = t + 1; y < b - 1; ++y) {
        invert(l, y);
        if (rr - 1 != l)
            invert(rr - 1, y);
    }
}

void MaskedBlit(QImage& dst, const QImage& src, int sx, int sy, int w, int h, int dx, int dy,
                OleColor transparent)
{
    // Alpha is stripped here and from each source pixel, so the match is on colour alone.
    const QRgb key = toQRgb(transparent & 0xFFFFFFu) & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = sx + x, py = sy + y;
            if (!inside(src, px, py))
                continue;
            const QRgb s = src.pixel(px, py);
            if ((s & 0x00FFFFFFu) == key)
                continue;
            put(dst, dx + x, dy + y, s | 0xFF000000u);
        }
    }
}

void DrawStateImage(QImage& dst, const QImage& src, int dx, int dy, StateForm form, OleColor monoColor)
{
    auto ink = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        return qAlpha(p) >= 128 && (p & 0x00FFFFFFu) != 0x00FFFFFFu;
    };
    auto paint = [&](int ox, int oy, OleColor c) {
        const QRgb v = toQRgb(c);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if (ink(x, y))
                    put(dst, dx + x + ox, dy + y + oy, v);
    };
    if (form == StateForm::Mono) {
        paint(0, 0, monoColor);
        return;
    }
    // The highlight goes first: the shadow then covers the overlap and leaves only a light edge at
    // the lower right.
    paint(1, 1, ResolveColor(systemColor(syscolor::ButtonHighlight)));
    paint(0, 0, ResolveColor(systemColor(syscolor::ButtonShadow)));
}

QImage StretchImage(const QImage& src, int w, int h)
{
    if (w <= 0 || h <= 0 || src.isNull())
        return {};
    if (src.width() == w && src.height() == h)
        return src;
    QImage out(w, h, src.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // The product is taken in 64 bits so large images do not overflow. Going from 4 pixels to
        // 10, target 7 reads source 7 * 4 / 10 = 2, and the index stays below the source size.
        const int syy = static_cast<int>(static_cast<long long>(y) * src.height() / h);
        for (int x = 0; x < w; ++x) {
            const int sxx = static_cast<int>(static_cast<long long>(x) * src.width() / w);
            out.setPixel(x, y, src.pixel(sxx, syy));
        }
    }
    return out;
}

} // namespace orv::ctl
