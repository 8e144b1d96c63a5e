/*
 * Turns FFT values into two kinds of picture. For the spectrum, specBits makes a 240 by 120 array
 * of palette indexes, and showSpecBits paints it with the colours from SpecInfo. For the bars,
 * stepLevels updates the levels for each new FFT, and DrawVisBars then draws them with colours
 * copied from the makeVisBar strip. The caller owns all buffers, including the levels that carry
 * over between calls.
 */
#include "visualisation.h"

#include "basic/basic.h"

#include <cmath>
#include <cstring>

namespace orv::player::vis {

namespace {
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int rnd(double v) { return static_cast<int>(basic::roundHalfEven(v)); }
} // namespace

BitmapInfo SpecInfo()
{
    BitmapInfo info;
    auto& p = info.palette;
    p[0] = RGB(0, 0, 0);
    // Green to red. specBits writes at most index 120, so its bars stay inside this ramp.
    for (int i = 1; i <= 127; ++i)
        p[i] = RGB(2 * i, 255 - 2 * i, 0);
    // The upper half runs from black through blue, magenta and yellow to nearly white, 32 steps
    // each.
    for (int i = 0; i < 32; ++i) {
        p[128 + i] = RGB(0, 0, 8 * i);
        p[160 + i] = RGB(8 * i, 0, 255);
        p[192 + i] = RGB(255, 8 * i, 248 - 8 * i);
        p[224 + i] = RGB(255, 255, 8 * i);
    }
    return info;
}

// The square root as pow(x, 0.5) gives it, through the far cheaper sqrt for
// x > 0 (the correctly rounded root; pow is within about half an ulp).
double Sqrt(double num) { return num > 0 ? std::sqrt(num) : std::pow(num, 0.5); }

// Uses FFT bins 1 to 120, leaving out bin 0. Each bin fills an even column from the bottom row up,
// and the odd column before it gets the mean height of its two neighbours.
void specBits(const float* specFFT, std::vector<std::uint8_t>& bits)
{
    bits.assign(240 * 120, 0);
    int prev = 0;
    for (int i = 0; i < 120; ++i) {
        const double v = specFFT[i + 1];
        // A value of 0.01 gives 0.1 * 297.5 - 4 = 25.75, so height 26. Negative values and NaN
        // give -4, which draws nothing in the bin's own column.
        int b = v >= 0 ? rnd(Sqrt(v) * 2.5 * 119 - 4) : -4;
        if (b > 119)
            b = 119;
        // The first bin has no column to its left; without this test the index would be -1.
        if (i > 0)
            for (int n = rnd((b + prev) / 2.0); n >= 0; --n)
                bits[std::size_t(n * 240 + 2 * i - 1)] = std::uint8_t(n + 1);
        for (int n = b; n >= 0; --n)
            bits[std::size_t(n * 240 + 2 * i)] = std::uint8_t(n + 1);
        prev = b;
    }
}

void showSpecBits(gdi::Surface& box, const std::vector<std::uint8_t>& bits, const BitmapInfo& info)
{
    QRgb native[256];
    for (int i = 0; i < 256; ++i)
        native[i] = gdi::Surface::toNative(info.palette[std::size_t(i)]);
    // Row n of the picture (bottom first) lands on box row 119 - n.
    for (int n = 0; n < 119; ++n) {
        const int y = 119 - n;
        if (y < 0 || y >= box.height())
            continue;
        QRgb* row = box.scanLine(y);
        const int w = std::min(240, box.width());
        const std::uint8_t* src = bits.data() + std::size_t(n) * 240;
        int x = 0;
        // Most of the picture is background (index 0): eight of it at a time.
        for (; x + 8 <= w; x += 8) {
            // memcpy reads eight bytes without alignment trouble, and the zero test does not
            // depend on byte order.
            std::uint64_t eight;
            std::memcpy(&eight, src + x, 8);
            if (eight == 0)
                std::fill_n(row + x, 8, native[0]);
            else
                for (int k = x; k < x + 8; ++k)
                    row[k] = native[src[k]];
        }
        for (; x < w; ++x)
            row[x] = native[src[x]];
    }
}

gdi::Surface makeVisBar()
{
    gdi::Surface s(5, 120, RGB(0, 0, 0));
    for (int y = 0; y < 120; ++y) {
        int g, b = 0;
        // Green rises in three joined slopes: 5 at the top, 128 at row 23, 243 at row 59 and 255
        // at row 119.
        if (y <= 23)
            g = 5 + (128 - 5) * y / 23;
        else if (y <= 59)
            g = 128 + (243 - 128) * (y - 23) / 36;
        else
            g = 243 + (255 - 243) * (y - 59) / 60;
        if (y >= 60)
            b = 255 * (y - 60) / 59;
        for (int x = 0; x < 5; ++x)
            s.setPixel(x, y, RGB(255, g, b));
    }
    return s;
}

// A level rises at once but falls by 1 a call, so 20 needs 20 silent calls to reach 0. Higher bins
// weigh more: bin 4 at 0.25 gives 0.25 * 2 * 40 = 20. Levels are capped at 39.
void stepLevels(const float* fft, float* visFFT, float* levels)
{
    for (int b = 1; b <= 255; ++b) {
        visFFT[b - 1] = fft[b];
        const float v = fft[b] * (1.0f + float(b) / 4.0f) * 40.0f;
        float& l = levels[b - 1];
        if (v > l)
            l = std::min(v, 39.0f);
        else if (l > 1)
            l -= 1;
        else
            l = 0;
    }
}

void DrawVisBars(gdi::Surface& box, const gdi::Surface& visBar, const float* levels, int style)
{
    box.fill(RGB(0, 0, 0));
    // Style 5 moves 4 pixels per 3-pixel bar, leaving a gap of one.
    const int step = style == 5 ? 4 : 1;
    auto copy = [&](int srcY, double x, double y, double w, double h) {
        const int iw = rnd(w), ih = rnd(h);
        if (iw > 0 && ih > 0)
            gdi::bitBlt(box, rnd(x), rnd(y), iw, ih, &visBar, 1, srcY, gdi::SRCCOPY);
    };
    // Each level's power once, not eight times.
    double pw[255];
    for (int j = 0; j < 255; ++j)
        pw[j] = levels[j] > 0 ? std::pow(double(levels[j]), 0.75) : 0.0;
    // The sum reaches entry k + 6, so k must stop at 248 to end on the last entry, 254.
    for (int k = 1; k < 249; k += step) {
        double s = 0;
        for (int j = k - 1; j <= k + 6; ++j)
            s += pw[j];
        const double x = k;
        switch (style) {
        case 2: {
            const double h = s / 1.83;
            copy(1, x, 60 - std::sin(150 * x) * h, 1, h);
            copy(1, x, 60 + std::sin(150 * x) * h, 1, 0.83 * h);
            break;
        }
        case 3: {
            const double h = s * 1.3;
            copy(1, x, 120 - std::sin(150 * x) * h, 1, h);
            copy(1, x, 120 + std::sin(150 * x) * h, 1, 0.83 * h);
            break;
        }
        case 4: {
            const double h = s / 1.333;
            // The source row follows the height, so the colour of these short pieces changes with
            // loudness.
            copy(rnd(h), x, 60 - std::sin(3 * x) * h, 1, h / 8);
            copy(rnd(h), x, 60 + std::sin(3 * x) * h, 1, h / 8);
            break;
        }
        default: {
            copy(1, x, 120 - s, 3, s);
            break;
        }
        }
    }
}

} // namespace orv::player::vis
