#include "operations/pixel_effects.h"

#include "operations/random_source.h"

#include "basic/basic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zuvov {

namespace {

using orv::OleColor;

// Columns worked through between two progress reports: narrow enough for a
// live bar, wide enough that a row's pixels of a strip share cache lines.
constexpr int kStrip = 64;
// The key as stored (0x00RRGGBB, alpha left out).
constexpr QRgb kKeyNative = 0xA09488u;
// The back colour of a cleared work picture (&H80000009: white).
constexpr QRgb kWhite = 0xFFFFFFFFu;

inline bool isKey(QRgb p) { return (p & 0xFFFFFFu) == kKeyNative; }
inline int red(QRgb p) { return static_cast<int>((p >> 16) & 0xFFu); }
inline int green(QRgb p) { return static_cast<int>((p >> 8) & 0xFFu); }
inline int blue(QRgb p) { return static_cast<int>(p & 0xFFu); }
// A pixel from channel values; anything above 255 is written as 255.
inline QRgb compose(int r, int g, int b)
{
    return 0xFF000000u | (static_cast<QRgb>(std::min(r, 255)) << 16) | (static_cast<QRgb>(std::min(g, 255)) << 8)
        | static_cast<QRgb>(std::min(b, 255));
}
// The packed colour number (blue * 65536 + green * 256 + red).
inline std::int32_t packed(QRgb p) { return static_cast<std::int32_t>(Surface::fromNative(p) & 0xFFFFFFu); }

inline int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

void report(ProgressBar& pb, int x, double n)
{
    if (x > 0 && pb.Max() > pb.Value())
        pb.setValue(static_cast<float>(n));
}

QImage newImage(int w, int h)
{
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    return img;
}

std::vector<const QRgb*> rowsOf(const QImage& img)
{
    std::vector<const QRgb*> rows(static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    return rows;
}

// The result becomes the picture of both (target first, then work).
void commit(const QImage& result, Surface& work, Surface& target)
{
    target.setImage(result);
    work.setImage(result);
}

// One pass over the picture in strips of columns. Pixels inside `inside`
// take f(x, y) (unless spared as key), all others keep their value; the
// progress is base + x after each strip, for x up to `lastReported`.
template <class F>
void stripPass(const QImage& src, QImage& dst, const QRect& inside, bool spareKey, ProgressBar& pb, double base,
               int lastReported, F f)
{
    const int w = src.width(), h = src.height();
    for (int xs = 0; xs < w; xs += kStrip) {
        const int xe = std::min(w, xs + kStrip) - 1;
        const int ix0 = std::max(xs, inside.left()), ix1 = std::min(xe, inside.right());
        for (int y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
            if (y < inside.top() || y > inside.bottom() || ix0 > ix1) {
                std::memcpy(d + xs, s + xs, sizeof(QRgb) * static_cast<size_t>(xe - xs + 1));
                continue;
            }
            for (int x = xs; x < ix0; ++x)
                d[x] = s[x];
            for (int x = ix0; x <= ix1; ++x) {
                const QRgb p = s[x];
                d[x] = spareKey && isKey(p) ? p : f(x, y, p);
            }
            for (int x = ix1 + 1; x <= xe; ++x)
                d[x] = s[x];
        }
        const int at = std::min(xe, lastReported);
        report(pb, at, base + at);
    }
}

// The channel-array frame: maximum, LoadPixels, the pass, value 0, commit.
template <class F>
void channelEffect(Surface& work, Surface& target, ProgressBar& pb, double maximum, const QRect& inside,
                   int lastColumn, bool spareKey, F f)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(maximum));
    LoadPixels(work, pb);
    const QImage& src = PixArray().image();
    QImage result = newImage(w, h);
    if (!src.isNull() && !result.isNull() && w > 0 && h > 0)
        stripPass(src, result, inside, spareKey, pb, w - 1, lastColumn, f);
    pb.setValue(0);
    PixArray().release();
    if (!result.isNull())
        commit(result, work, target);
}

} // namespace

const char* effectName(int index)
{
    static constexpr const char* names[kEffectCount] = {"Sharpen",  "Blur",   "Diffuse", "Greyscale", "Invert",
                                                        "Brighter", "Darker", "Outline", "Emboss",    "Pixelate"};
    return index >= 0 && index < kEffectCount ? names[index] : "";
}

// ---- the loaded channels ---------------------------------------------------

int PixelTable::channel(int c, int x, int y) const
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    const QRgb p = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return c == 0 ? red(p) : c == 1 ? green(p) : blue(p);
}

PixelTable& PixArray()
{
    static PixelTable table;
    return table;
}

void LoadPixels(const Surface& picture, ProgressBar& pb)
{
    PixArray().load(picture.image());
    // The channels are read where they lie; the bar shows the columns done.
    const int w = picture.width();
    for (int xs = 0; xs < w; xs += kStrip) {
        const int xe = std::min(w, xs + kStrip) - 1;
        report(pb, xe, xe);
    }
}

void WhiteRules(int r, int g, int b, int& R, int& G, int& B)
{
    if ((r > 240 && g > 240) || (b > 240 && g > 240) || (r > 240 && b > 240))
        R = G = B = 255;
    if (R > 240 && B > 240)
        G = 255;
    if (G > 240 && B > 240)
        R = 255;
    if (R > 240 && G > 240)
        B = 255;
}

// ---- colour step -------------------------------------------------------------

void ColorStep(Surface& work, Surface& target, int mode, ProgressBar& pb)
{
    const int w = work.width(), h = work.height();
    const int channel = mode % 3; // 0 red, 1 green, 2 blue
    const int step = mode < 3 ? 20 : -20;
    channelEffect(work, target, pb, (w - 1) * 2.0, QRect(0, 0, w, h), w - 1, false, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        int R = r, G = g, B = b;
        if (channel == 0)
            R = std::abs(r + step);
        else if (channel == 1)
            G = std::abs(g + step);
        else
            B = std::abs(b + step);
        WhiteRules(r, g, b, R, G, B);
        return compose(R, G, B);
    });
}

// ---- the channel-array effects ---------------------------------------------------

void FiltSharpen(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    // c' for every pair of a channel and its upper-left neighbour.
    std::vector<std::uint8_t> table(256 * 256);
    const double k = level * 0.5;
    for (int c = 0; c < 256; ++c)
        for (int p = 0; p < 256; ++p) {
            int v = roundEven(k * (c - p) + c);
            if (v > 200)
                v = 240;
            if (v < 0)
                v = 0;
            table[static_cast<size_t>(c * 256 + p)] = static_cast<std::uint8_t>(v);
        }
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    const std::uint8_t* t = table.data();
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(1, 1, w - 1, h - 1), w - 1, spareKey,
                  [&](int x, int y, QRgb p) {
                      const QRgb q = rows[static_cast<size_t>(y - 1)][x - 1];
                      return compose(t[red(p) * 256 + red(q)], t[green(p) * 256 + green(q)],
                                     t[blue(p) * 256 + blue(q)]);
                  });
}

void FiltBlur(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    std::array<std::uint16_t, 9 * 255 + 1> tenth{};
    for (size_t s = 0; s < tenth.size(); ++s)
        tenth[s] = static_cast<std::uint16_t>(roundEven(std::abs(static_cast<double>(s)) / 10));
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    const int lastX = roundEven(static_cast<double>(w) - level), lastY = roundEven(static_cast<double>(h) - level);
    const QRect inside(QPoint(1, 1), QPoint(lastX, lastY));
    channelEffect(work, target, pb, (w - 1.0) + (w - level), inside, lastX, spareKey, [&](int x, int y, QRgb) {
        int d = level;
        if (x < d)
            d = x;
        if (y < d)
            d = y;
        int sr = 0, sg = 0, sb = 0;
        for (int yy : {y - d, y, y + d}) {
            if (yy >= h)
                continue; // the zero row
            const QRgb* row = rows[static_cast<size_t>(yy)];
            for (int xx : {x - d, x, x + d}) {
                if (xx >= w)
                    continue; // the zero column
                const QRgb q = row[xx];
                sr += red(q);
                sg += green(q);
                sb += blue(q);
            }
        }
        return compose(tenth[static_cast<size_t>(sr)], tenth[static_cast<size_t>(sg)], tenth[static_cast<size_t>(sb)]);
    });
}

void FiltGreyscale(Surface& work, Surface& target, ProgressBar& pb, bool spareKey)
{
    const int w = work.width(), h = work.height();
    std::array<double, 256> rt{}, gt{}, bt{};
    for (int c = 0; c < 256; ++c) {
        gt[static_cast<size_t>(c)] = c * 0.59;
        rt[static_cast<size_t>(c)] = c * 0.3;
        bt[static_cast<size_t>(c)] = c * 0.11;
    }
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        int v = roundEven(gt[static_cast<size_t>(g)] + rt[static_cast<size_t>(r)] + bt[static_cast<size_t>(b)]);
        if ((r > 240 && g > 240) || (g > 240 && b > 240) || (b > 240 && r > 240))
            v = 255;
        return compose(v, v, v);
    });
}

void FiltBrightness(Surface& work, Surface& target, int level, ProgressBar& pb, bool spareKey)
{
    const int w = work.width(), h = work.height();
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        int R = std::abs(r + level), G = std::abs(g + level), B = std::abs(b + level);
        WhiteRules(r, g, b, R, G, B);
        return compose(R, G, B);
    });
}

void FiltEmboss(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int x, int y, QRgb p) {
        // The neighbour beyond the last column or row is the zero of the table.
        const QRgb q = (x + 1 < w && y + 1 < h) ? rows[static_cast<size_t>(y + 1)][x + 1] : 0u;
        auto one = [level](int c, int n) { return std::min(std::abs(c - n + level), 220); };
        return compose(one(red(p), red(q)), one(green(p), green(q)), one(blue(p), blue(q)));
    });
}

// ---- the effects that read the picture itself ----------------------------------

void FiltDiffuse(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(h - 3));
    const QImage src = work.image();
    QImage result = src.copy();
    if (!result.isNull()) {
        const std::vector<const QRgb*> rows = rowsOf(src);
        const int lastY = h - 3, lastX = w - 3;
        auto clip = [](int c) { return c > 240 ? 200 : c; };
        for (int y = 1; y <= lastY; ++y) {
            auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
            const QRgb* own = rows[static_cast<size_t>(y)];
            for (int x = 1; x <= lastX; ++x) {
                const float u1 = Rnd();
                const float u2 = Rnd();
                const int dx = roundEven(level * static_cast<double>(u1));
                const int dy = roundEven(level * static_cast<double>(u2));
                const int sx = x + dx, sy = y + dy;
                // Outside the picture the read gives -1: three bytes of 255.
                const QRgb q = (sx < w && sy < h) ? rows[static_cast<size_t>(sy)][sx] : 0xFFFFFFFFu;
                if (spareKey && isKey(own[x]))
                    continue;
                d[x] = compose(clip(red(q)), clip(green(q)), clip(blue(q)));
            }
            report(pb, y, y);
        }
    }
    pb.setValue(0);
    if (!result.isNull())
        commit(result, work, target);
}

void FiltOutline(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(w - 1));
    const QImage src = target.image();
    QImage result = newImage(w, h);
    if (!result.isNull() && !src.isNull()) {
        const std::vector<const QRgb*> rows = rowsOf(src);
        const double threshold = static_cast<double>(level) * level * level;
        for (int xs = 0; xs < w; xs += kStrip) {
            const int xe = std::min(w, xs + kStrip) - 1;
            for (int y = 0; y < h; ++y) {
                const QRgb* s = rows[static_cast<size_t>(y)];
                auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
                for (int x = xs; x <= xe; ++x) {
                    QRgb v = kWhite;
                    if (x >= 1 && y >= 1) {
                        const std::int32_t t = packed(s[x]);
                        if (std::abs(static_cast<double>(t) - packed(rows[static_cast<size_t>(y - 1)][x])) > threshold
                            || std::abs(static_cast<double>(t) - packed(s[x - 1])) > threshold)
                            v = 0xFF000000u;
                    }
                    d[x] = spareKey && isKey(s[x]) ? s[x] : v;
                }
            }
            report(pb, xe, xe);
        }
    }
    pb.setValue(0);
    if (!result.isNull())
        commit(result, work, target);
}

void FiltInvert(Surface& work, Surface& target, bool spareKey)
{
    const int w = work.width(), h = work.height();
    const QImage src = work.image();
    QImage result = newImage(w, h);
    if (result.isNull() || src.isNull())
        return;
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (spareKey) {
            for (int x = 0; x < w; ++x)
                d[x] = isKey(s[x]) ? s[x] : (s[x] ^ 0x00FFFFFFu) | 0xFF000000u;
        } else {
            for (int x = 0; x < w; ++x)
                d[x] = (s[x] ^ 0x00FFFFFFu) | 0xFF000000u;
        }
    }
    commit(result, work, target);
}

void FiltPixelate(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    const int L = std::max(level, 1);
    pb.setMax(static_cast<float>(L + w));
    const QImage src = work.image();
    QImage result = target.image().copy();
    if (result.isNull() || src.isNull() || w < 1 || h < 1) {
        pb.setValue(0);
        return;
    }
    auto sample = [&](int x, int y) {
        // Past the last pixel the block takes the nearest pixel inside.
        const int sx = std::min(x + 1, w - 1), sy = std::min(y + 1, h - 1);
        return reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx] | 0xFF000000u;
    };
    for (int x = 0; x <= w; x += L) {
        bool lastColumn = false;
        for (int y = 0; y <= h; y += L) {
            bool lastRow = false;
            if (y + 1 > h) {
                y = h - 1;
                lastRow = true;
            }
            if (x + 1 > w) {
                x = w - 1;
                lastColumn = true;
            }
            const QRgb colour = sample(x, y);
            // The square from (x, y) to (x + L, y + L), both corners included.
            const int x1 = std::min(x + L, w - 1), y1 = std::min(y + L, h - 1);
            for (int yy = y; yy <= y1; ++yy) {
                auto* d = reinterpret_cast<QRgb*>(result.scanLine(yy));
                std::fill(d + x, d + x1 + 1, colour);
            }
            // A block moved back onto the last row or column is the last one.
            if (lastRow)
                break;
        }
        report(pb, x, x);
        if (lastColumn)
            break;
    }
    if (spareKey) {
        for (int y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < w; ++x)
                if (isKey(s[x]))
                    d[x] = s[x];
        }
    }
    pb.setValue(0);
    target.setImage(result);
}

void runEffect(int index, Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    switch (index) {
    case FiltSharpenIndex: FiltSharpen(work, target, pb, level, spareKey); break;
    case FiltBlurIndex: FiltBlur(work, target, pb, level, spareKey); break;
    case FiltDiffuseIndex: FiltDiffuse(work, target, pb, level, spareKey); break;
    case FiltGreyscaleIndex: FiltGreyscale(work, target, pb, spareKey); break;
    case FiltInvertIndex: FiltInvert(work, target, spareKey); break;
    case FiltBrighterIndex: FiltBrightness(work, target, level, pb, spareKey); break;
    case FiltDarkerIndex: FiltBrightness(work, target, -level, pb, spareKey); break;
    case FiltOutlineIndex: FiltOutline(work, target, pb, level, spareKey); break;
    case FiltEmbossIndex: FiltEmboss(work, target, pb, level, spareKey); break;
    case FiltPixelateIndex: FiltPixelate(work, target, pb, level, spareKey); break;
    default: break;
    }
}

// ---- flips and turns -------------------------------------------------------------

void FlipPicture(Surface& destination, const Surface& source, bool horizontal)
{
    const QImage src = source.image();
    const int w = src.width(), h = src.height();
    QImage result = newImage(w, h);
    if (result.isNull() || src.isNull())
        return;
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (horizontal) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            std::reverse_copy(s, s + w, d);
        } else {
            std::memcpy(d, src.constScanLine(h - 1 - y), sizeof(QRgb) * static_cast<size_t>(w));
        }
    }
    destination.setImage(result);
}

void RotatePicture(const Surface& source, Surface& destination, double angle)
{
    const QImage src = source.image();
    const int w = src.width(), h = src.height();
    QImage result = newImage(h, w);
    if (result.isNull() || src.isNull())
        return;
    const bool clockwise = std::lround(angle) % 360 != 270;
    const std::vector<const QRgb*> rows = rowsOf(src);
    // Tiles keep both the reads and the writes within a few cache lines.
    constexpr int kTile = 64;
    const int dw = h, dh = w;
    for (int ty = 0; ty < dh; ty += kTile) {
        const int ty1 = std::min(dh, ty + kTile);
        for (int tx = 0; tx < dw; tx += kTile) {
            const int tx1 = std::min(dw, tx + kTile);
            for (int y = ty; y < ty1; ++y) {
                auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
                if (clockwise) {
                    // 90: (x', y') takes (y', H - 1 - x').
                    for (int x = tx; x < tx1; ++x)
                        d[x] = rows[static_cast<size_t>(h - 1 - x)][y];
                } else {
                    // 270: (x', y') takes (W - 1 - y', x').
                    const int sx = w - 1 - y;
                    for (int x = tx; x < tx1; ++x)
                        d[x] = rows[static_cast<size_t>(x)][sx];
                }
            }
        }
    }
    destination.setImage(result);
}

} // namespace zuvov
