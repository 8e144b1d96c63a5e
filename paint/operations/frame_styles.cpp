/*
 * Shades or paints a border into the work picture column by column, then copies the result to the
 * target. runFrameStyle picks a routine, and the routines it picks hand walk a callback that
 * colours one column, given corner depths computed beforehand. Because walk may run the callback
 * on several threads at once, a callback writes just its own column and treats what it shares with
 * other columns as read-only. finish follows once the band is drawn, adds the optional lines and
 * commits to the target. Some settings also travel through toolState(), which is both read and
 * written here.
 */
#include "operations/frame_styles.h"

#include "document/hsl.h"
#include "document/tool_state.h"

#include "basic/basic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace zuvov {

namespace {

using orv::OleColor;
using orv::RGB;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Band widths and fading steps below
// rest on this, so another rounding rule would shift edges by a pixel.
int roundEven(double v) { return static_cast<int>(orv::basic::roundHalfEven(v)); }
OleColor grey(int v) { return RGB(v, v, v); }

// The work picture's pixels for the walk: rows taken once, so that the
// columns can be drawn on several threads (each column is its own).
class Pixels {
public:
    // Keeps a bare pointer for each row, so the surface must outlive this object.
    explicit Pixels(Surface& s) : w_(s.width()), h_(s.height())
    {
        rows_.resize(static_cast<size_t>(h_));
        for (int y = 0; y < h_; ++y)
            rows_[static_cast<size_t>(y)] = s.scanLine(y);
    }
    bool contains(int x, int y) const
    {
        // A negative coordinate becomes a very large unsigned number (-1 turns into 4294967295),
        // so one comparison per axis checks both ends.
        return static_cast<unsigned>(x) < static_cast<unsigned>(w_) && static_cast<unsigned>(y) < static_cast<unsigned>(h_);
    }
    // Reads (x, y); false outside the picture (the run ends there).
    bool read(int x, int y, OleColor& c) const
    {
        if (!contains(x, y))
            return false;
        c = Surface::fromNative(rows_[static_cast<size_t>(y)][x]);
        return true;
    }
    void set(int x, int y, OleColor c)
    {
        // OleColor has red in its low byte and QRgb has it in bits 16 to 23, so the outer bytes
        // trade places and alpha is set to opaque: 0x0000FF becomes 0xFFFF0000. Points outside are
        // dropped silently, so callers may overrun the picture.
        if (contains(x, y))
            rows_[static_cast<size_t>(y)][x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }

private:
    int w_, h_;
    std::vector<QRgb*> rows_;
};

// The column walk. The depth d of each column comes first, in column order
// (with the raise to 0 before the right run of styles 0, 1 and 4, which
// later columns keep); then the columns' runs, which touch only their own
// column, on a few threads. column(x, d, dRight) draws column x with the
// depth of its top, bottom and left runs and that of its right run.
template <class Column>
void walk(const Surface& target, Surface& work, int w, bool raiseRight, ProgressBar& pb, Column column)
{
    const int W = work.width();
    pb.setMax(static_cast<float>(2 * (target.width() - 1)));
    std::vector<int> depth(static_cast<size_t>(std::max(W, 1))), right(depth.size());
    int d = 0;
    // With W = 100 and w = 5 the depth climbs 1, 2, 3, 4 over columns 1 to 4, stays 4 up to column
    // 94, then falls 3, 2, 1, 0, -1 over columns 95 to 99. This slope forms the diagonal corners
    // where the runs meet.
    for (int x = 1; x <= W - 1; ++x) {
        if (x < w)
            ++d;
        if (x > W - w - 1)
            --d;
        depth[static_cast<size_t>(x)] = d;
        // The depth is stored before this raise. In the example column 99 keeps -1 for its top and
        // bottom runs, which makes them empty, while its right run gets 0 and covers rows 1 to H -
        // 1. Callers that pass false get -1 for both and must limit their rows themselves.
        if (raiseRight && x > W - w - 1 && d < 0)
            d = 0;
        right[static_cast<size_t>(x)] = d;
    }
    constexpr int kBlock = 16;
    // Rounded up, so a partial block counts: W = 100 gives 7 blocks, the last holding columns 97
    // to 99.
    const int blocks = W > 1 ? (W - 1 + kBlock - 1) / kBlock : 0;
    std::atomic<int> next{0};
    auto work_ = [&] {
        // The atomic counter gives each block to one thread only. A column drawn twice would be
        // shaded twice, since the shading callbacks read back the pixels they write.
        for (int b = next++; b < blocks; b = next++) {
            const int x0 = 1 + b * kBlock, x1 = std::min(W - 1, x0 + kBlock - 1);
            for (int x = x0; x <= x1; ++x)
                column(x, depth[static_cast<size_t>(x)], right[static_cast<size_t>(x)]);
        }
    };
    const long long area = static_cast<long long>(W) * work.height();
    // Below 262144 pixels (512 x 512) the calling thread works alone. hardware_concurrency may
    // return 0, which the clamp lifts to 1.
    const int n = area < (1 << 18) ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> others;
    for (int k = 1; k < n; ++k)
        others.emplace_back(work_);
    // The calling thread takes blocks too, hence only n - 1 others. They must be joined before
    // returning, because the lambda refers to locals of this call.
    work_();
    for (std::thread& t : others)
        t.join();
    // The bar is advanced in one jump after the joins, so no worker thread ever touches it.
    if (W > 1 && pb.Max() > pb.Value())
        pb.setValue(static_cast<float>(2 * (W - 1)));
}

// Outline and inner line as the tool state switches them, value 0, commit.
void finish(Surface& target, Surface& work, int inset, ProgressBar& pb, bool lines)
{
    // The lines go over the finished band, so they come after the walk. With lines false both
    // switches have no effect.
    if (lines) {
        if (toolState().BWizOutline)
            FrameAddOutline(target, work, 0, 0, pb, RGB(0, 0, 0));
        if (toolState().BWizInnerLine)
            FrameAddInnerLine(target, work, 0, inset, pb, RGB(0, 0, 0));
    }
    pb.setValue(0);
    // The work picture first, then the target.
    const QImage result = work.image();
    target.setImage(result);
}

// The sums are formed as int and limited to the 16-bit fields, so 32700 + 100 gives 32767 and does
// not wrap. That is the only limit applied here; the colour model's own range is not enforced.
HSLCol shifted(const HSLCol& h, int dSat, int dLum)
{
    HSLCol c;
    c.Hue = h.Hue;
    c.Sat = static_cast<std::int16_t>(std::clamp(h.Sat + dSat, -32768, 32767));
    c.Lum = static_cast<std::int16_t>(std::clamp(h.Lum + dLum, -32768, 32767));
    return c;
}

} // namespace

// An index outside the table gives an empty string, not null. The order of the names must match
// the cases of runFrameStyle.
const char* frameStyleName(int index)
{
    static constexpr const char* names[kFrameStyleCount] = {
        "Square button 1", "Square button 2", "Frame (BW)", "Frame (color)", "Colored border",
        "BW Border (raised)", "BW Border (sunken)"};
    return index >= 0 && index < kFrameStyleCount ? names[index] : "";
}

// Raises the saturation along the top and left and lowers the luminance along the bottom and
// right, by the same amount across the band. A left column splits into rows 1 to d, d + 1 to H - d
// - 1 and H - d to H - 1. As long as opposite bands do not meet, each pixel is therefore shifted
// once.
void FrameSquareButton1(Surface& target, Surface& work, int width, int highlight, int shadow, bool, bool,
                        ProgressBar& pb)
{
    ToolState& ts = toolState();
    // A third of each setting is applied, 50 becoming 17, while the tool state keeps the full
    // values.
    const int hl = roundEven(highlight / 3.0), sh = roundEven(shadow / 3.0);
    ts.BWizHighlight = highlight;
    ts.BWizShadow = shadow;
    const int w = width, H = work.height(), W = work.width();
    Pixels px(work);
    auto light = [&](int x, int y) {
        OleColor c;
        if (!px.read(x, y, c))
            return false;
        px.set(x, y, HSLtoRGB(shifted(RGBtoHSL(c), hl, 0)));
        return true;
    };
    // The split channels are the routine's own scratch, each limited to 160.
    auto dark = [&](int x, int y) {
        OleColor c;
        if (!px.read(x, y, c))
            return false;
        const OleColor s = HSLtoRGB(shifted(RGBtoHSL(c), 0, -sh));
        // The cap follows the luminance shift: a result of (200, 120, 90) is written as (160, 120,
        // 90). Bright pixels are therefore darkened even when the shadow is 0.
        const int splitRed = std::min<int>(GetRed(s), 160), splitGreen = std::min<int>(GetGreen(s), 160),
                  splitBlue = std::min<int>(GetBlue(s), 160);
        px.set(x, y, RGB(splitRed, splitGreen, splitBlue));
        return true;
    };
    walk(target, work, w, true, pb, [&](int x, int d, int dRight) {
        for (int y = 1; y <= d; ++y)
            if (!light(x, y))
                break;
        for (int y = H - d; y <= H - 1; ++y)
            if (!dark(x, y))
                break;
        if (x < w)
            for (int y = d + 1; y <= H - d - 1; ++y)
                if (!light(x, y))
                    break;
        if (x > W - w - 1)
            for (int y = dRight + 1; y <= H - dRight - 1; ++y)
                if (!dark(x, y))
                    break;
    });
    finish(target, work, width, pb, true);
}

// Uses the runs of FrameSquareButton1, but the shift fades from the outer edge inwards. Highlight
// 50 and width 4 give hl = 100 and a step of 25, so rows 1, 2 and 3 gain 100, 75 and 50.
void FrameSquareButton2(Surface& target, Surface& work, int width, int highlight, int shadow, bool, bool,
                        ProgressBar& pb)
{
    ToolState& ts = toolState();
    const int hl = 2 * highlight, sh = shadow;
    ts.BWizHighlight = highlight;
    ts.BWizShadow = shadow;
    const int w = width, H = work.height(), W = work.width();
    // A band width of 0 draws no fading bands (nothing to divide by).
    const double hlStep = w != 0 ? static_cast<double>(hl) / w : 0, shStep = w != 0 ? static_cast<double>(sh) / w : 0;
    // The running shifts in column order: L as the left run of a column
    // uses it, R as its right run does.
    std::vector<std::int32_t> left(static_cast<size_t>(std::max(W, 1))), rightShift(left.size());
    {
        std::int32_t L = hl, R = 0;
        // Columns are drawn in no fixed order, so values that run from column to column are
        // prepared here. Each step rounds the already rounded value: hl = 10 and w = 4 give 10, 8,
        // 6, 4. L is stored before its step and is strongest at column 1. R is stored after its
        // step: W = 100, w = 4 and sh = 40 give 10, 20, 30, 40 over columns 96 to 99.
        for (int x = 1; x <= W - 1; ++x) {
            left[static_cast<size_t>(x)] = L;
            if (w != 0)
                L = roundEven(L - hlStep);
            if (x > W - w - 1)
                R = roundEven(R + shStep);
            rightShift[static_cast<size_t>(x)] = R;
        }
    }
    Pixels px(work);
    auto paint = [&](int x, int y, int dSat, int dLum) {
        OleColor c;
        if (!px.read(x, y, c))
            return false;
        px.set(x, y, HSLtoRGB(shifted(RGBtoHSL(c), dSat, dLum)));
        return true;
    };
    walk(target, work, w, true, pb, [&](int x, int d, int dRight) {
        int s = hl;
        for (int y = 1; y <= d; ++y) {
            if (!paint(x, y, s, 0))
                break;
            s = roundEven(s - hlStep);
        }
        s = sh;
        // Goes upwards from the edge, so the full shadow falls on row H - 1 and weakens inwards.
        for (int y = H - 1; y >= H - d; --y) {
            if (!paint(x, y, 0, -s))
                break;
            s = roundEven(s - shStep);
        }
        if (x < w) {
            const std::int32_t L = left[static_cast<size_t>(x)];
            for (int y = d + 1; y <= H - d - 1; ++y)
                if (!paint(x, y, L, 0))
                    break;
        }
        if (x > W - w - 1) {
            const std::int32_t R = rightShift[static_cast<size_t>(x)];
            for (int y = dRight + 1; y <= H - dRight - 1; ++y)
                if (!paint(x, y, 0, -R))
                    break;
        }
    });
    finish(target, work, width, pb, true);
}

// Nothing is read back here, so overlapping runs do no harm, and Pixels::set drops what falls
// outside.
void FrameColoredBorder(Surface& target, Surface& work, int width, OleColor colour, bool, bool, ProgressBar& pb)
{
    const int w = width, H = work.height(), W = work.width();
    Pixels px(work);
    walk(target, work, w, true, pb, [&](int x, int d, int dRight) {
        for (int y = 1; y <= d; ++y)
            px.set(x, y, colour);
        for (int y = H - d; y <= H - 1; ++y)
            px.set(x, y, colour);
        if (x < w)
            for (int y = d + 1; y <= H - d - 1; ++y)
                px.set(x, y, colour);
        if (x > W - w - 1)
            for (int y = dRight + 1; y <= H - dRight - 1; ++y)
                px.set(x, y, colour);
    });
    finish(target, work, width, pb, true);
}

// Paints a band of two greys on each side. The width counts eighths of a pixel: 40 gives 5 pixels,
// and 20 gives 2.5, rounded to 2.
void FrameBWBorder(Surface& target, Surface& work, int width, int, int, bool, bool, bool raised, ProgressBar& pb)
{
    const int w = roundEven(width / 8.0), H = work.height(), W = work.width();
    const double half = w / 2.0;
    // Raised puts white and light grey at the top and left, mid grey and black at the bottom and
    // right. Sunken swaps each light tone for its dark counterpart.
    const OleColor outerLight = raised ? grey(255) : grey(0), innerLight = raised ? grey(192) : grey(128);
    const OleColor innerDark = raised ? grey(128) : grey(192), outerDark = raised ? grey(0) : grey(255);
    Pixels px(work);
    auto rows = [&](int x, int from, int to, OleColor c) {
        // The walk runs without the raise, so d = -1 in the last column asks for rows 0 to H; the
        // limit stops at H - 1.
        for (int y = std::max(from, 0); y <= std::min(to, H - 1); ++y)
            px.set(x, y, c);
    };
    walk(target, work, w, false, pb, [&](int x, int d, int) {
        // An odd w makes the tones share a row, and the later one wins. For w = 5, half is 2.5:
        // the outer tone takes rows 1 to 3, the inner one 3 and 4, so row 3 ends as inner. With w
        // = 6 they do not overlap.
        for (int y = 1; y <= d; ++y) {
            if (y < half + 1)
                px.set(x, y, outerLight);
            if (half < y && y < w)
                px.set(x, y, innerLight);
        }
        // Here the outer tone wins the shared row: H = 100 and w = 5 give inner rows 96 and 97,
        // then outer rows 97 to 99. Swapping the two tests would change the band.
        for (int y = H - d; y <= H - 1; ++y) {
            if (H - w < y && y < H - half)
                px.set(x, y, innerDark);
            if (H - half - 1 < y)
                px.set(x, y, outerDark);
        }
        if (x < half + 1)
            rows(x, d + 1, H - d - 1, outerLight);
        if (half < x && x < w)
            rows(x, d + 1, H - d - 1, innerLight);
        if (W - w - 1 < x && x < W - half)
            rows(x, d + 1, H - d - 1, innerDark);
        if (W - half - 1 < x)
            rows(x, d + 1, H - d - 1, outerDark);
    });
    // The inner line needs the inset in pixels, hence w; the tool state gets the width back in
    // eighths.
    finish(target, work, w, pb, true);
    toolState().BWizWidth = width;
}

// Surrounds a flat band of the given colour with an outer and an inner bevel. The width is in
// eighths of a pixel, but frameWidth is in whole pixels, measured from the picture's edge to the
// opening.
void FrameFlat(Surface& target, Surface& work, int width, int frameWidth, OleColor colour, ProgressBar& pb)
{
    const int w = roundEven(width / 8.0), F = frameWidth, H = work.height(), W = work.width();
    const double half = w / 2.0;
    Pixels px(work);
    auto rows = [&](int x, int from, int to, OleColor c) {
        for (int y = std::max(from, 0); y <= std::min(to, H - 1); ++y)
            px.set(x, y, c);
    };
    walk(target, work, w, false, pb, [&](int x, int d, int) {
        for (int y = 1; y <= d; ++y) {
            // White ends one row sooner than the outer tone of FrameBWBorder: w = 5 gives white on
            // rows 1 and 2, then 204 on rows 2 to 4, which repaints row 2.
            if (y < half)
                px.set(x, y, grey(255));
            if (half - 1 < y && y < w)
                px.set(x, y, grey(204));
        }
        for (int y = H - d; y <= H - 1; ++y) {
            if (H - w < y && y < H - half)
                px.set(x, y, grey(128));
            if (H - half - 1 < y)
                px.set(x, y, grey(64));
        }
        if (x < half)
            rows(x, d + 1, H - d - 1, grey(255));
        if (half - 1 < x && x < w)
            rows(x, d + 1, H - d - 1, grey(204));
        if (W - w - 1 < x && x < W - half)
            rows(x, d + 1, H - d - 1, grey(128));
        if (W - half - 1 < x)
            rows(x, d + 1, H - d - 1, grey(64));
        // The flat band, the first zone that holds.
        if (w - 1 < x && x < F) {
            rows(x, w, H - w, colour);
        } else if (W - F - 1 < x && x < W - w) {
            rows(x, w, H - w, colour);
        } else if (F - 1 < x && x < W - F + 1) {
            // Between the side bands only two strips are filled. W = 100, w = 5 and F = 20 give
            // full side bands in columns 5 to 19 and 80 to 94, and strips in columns 20 to 79.
            // Column 80 passes this test too, but the branch before has taken it.
            rows(x, w, F, colour);
            rows(x, H - F, H - w, colour);
        }
    });
    // Must follow the walk, whose upper strip also covers row F, and precede finish, or the target
    // would miss the inner bevel.
    FrameInnerBevel(target, work, w, F, pb);
    finish(target, work, w, pb, false);
    toolState().BWizWidth = width;
}

// Uses dark greys at the top and left and light ones at the bottom and right, the reverse of the
// outer bevel, so the opening looks sunk. The depth e is carried from column to column, so the
// loop must run in order.
void FrameInnerBevel(Surface&, Surface& work, int bevelWidth, int frameWidth, ProgressBar&)
{
    const int w = bevelWidth, F = frameWidth, H = work.height(), W = work.width();
    const double half = w / 2.0;
    Pixels px(work);
    int e = 0;
    // With W = 100, w = 5 and F = 20, e climbs from 1 to 5 over columns 20 to 24 and falls from 4
    // to 0 over columns 75 to 79.
    for (int x = F; x <= W - F - 1; ++x) {
        if (x < w + F)
            ++e;
        if (x > W - w - F - 1)
            --e;
        for (int y = F; y <= F + e; ++y) {
            if (y < half + 1 + F)
                px.set(x, y, grey(128));
            if (half + F < y && y < w + F + 1)
                px.set(x, y, grey(64));
        }
        for (int y = H - F - e; y <= H - F - 1; ++y) {
            if (H - w - F < y && y < H - F - half - 1)
                px.set(x, y, grey(255));
            if (H - F - half - 2 < y && y < H - F)
                px.set(x, y, grey(204));
        }
        const bool left128 = x < half + F, left64 = half + F - 1 < x && x < w + F;
        const bool rightWhite = W - w - F - 1 < x && x < W - half - F - 1, right204 = W - half - F - 2 < x && x < W - F;
        // Columns inside the opening have no side tone, so their middle rows keep the picture.
        if (!left128 && !left64 && !rightWhite && !right204)
            continue;
        for (int y = std::max(F + e + 1, 0); y <= std::min(H - F - e - 1, H - 1); ++y) {
            if (left128)
                px.set(x, y, grey(128));
            if (left64)
                px.set(x, y, grey(64));
            if (rightWhite)
                px.set(x, y, grey(255));
            if (right204)
                px.set(x, y, grey(204));
        }
    }
}

// Covers the outermost pixels, including column 0, which the walk does not visit.
void FrameAddOutline(Surface&, Surface& work, int, int, ProgressBar&, OleColor)
{
    const int W = work.width(), H = work.height();
    const OleColor black = RGB(0, 0, 0);
    for (int x = 0; x <= W - 1; ++x) {
        work.setPixel(x, 0, black);
        work.setPixel(x, H - 1, black);
    }
    for (int y = 0; y <= H - 1; ++y) {
        work.setPixel(0, y, black);
        work.setPixel(W - 1, y, black);
    }
}

// Both ends are inclusive: W = 100 and an inset of 5 put the upright lines in columns 5 and 95.
void FrameAddInnerLine(Surface&, Surface& work, int, int inset, ProgressBar&, OleColor colour)
{
    const int W = work.width(), H = work.height(), n = inset;
    for (int i = n; i <= W - n; ++i) {
        work.setPixel(i, n, colour);
        work.setPixel(i, H - n, colour);
    }
    for (int i = n; i <= H - n; ++i) {
        work.setPixel(n, i, colour);
        work.setPixel(W - n, i, colour);
    }
}

// The unit of s.width depends on the style: pixels for 0, 1 and 4, eighths of a pixel for the
// others. An unknown style leaves both pictures and the bar as they were.
void runFrameStyle(const FrameSettings& s, Surface& target, Surface& work, ProgressBar& pb)
{
    const bool outline = toolState().BWizOutline, inner = toolState().BWizInnerLine;
    switch (s.style) {
    case 0: FrameSquareButton1(target, work, s.width, s.highlight, s.shadow, outline, inner, pb); break;
    case 1: FrameSquareButton2(target, work, s.width, s.highlight, s.shadow, outline, inner, pb); break;
    case 2: FrameFlat(target, work, s.width, s.frameWidth, 0xC0C0C0u, pb); break;
    case 3: FrameFlat(target, work, s.width, s.frameWidth, s.colour, pb); break;
    case 4: FrameColoredBorder(target, work, s.width, s.colour, outline, inner, pb); break;
    case 5: FrameBWBorder(target, work, s.width, s.highlight, s.shadow, outline, inner, true, pb); break;
    case 6: FrameBWBorder(target, work, s.width, s.highlight, s.shadow, outline, inner, false, pb); break;
    default: break;
    }
}

} // namespace zuvov
