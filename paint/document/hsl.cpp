/*
 * Converts packed colours to hue, saturation and lightness and back, and picks black or white to
 * stand out against a colour. Both directions work in doubles and round half to even only at the
 * end, so the small added terms in the formulas affect the results. The way back asks HueToChannel
 * for each channel, with the hue shifted a third of a turn up for red and down for blue.
 */
#include "document/hsl.h"

#include "basic/basic.h"

#include <algorithm>

namespace zuvov {

namespace {
constexpr double HSLMAX = 240.0;
constexpr double RGBMAX = 255.0;

std::int16_t toInt16(double v)
{
    return static_cast<std::int16_t>(orv::basic::roundHalfEven(v));
}
} // namespace

std::int16_t GetRed(orv::OleColor c) { return static_cast<std::int16_t>(c & 0xFF); }
std::int16_t GetGreen(orv::OleColor c) { return static_cast<std::int16_t>((c & 0xFF00) / 256); }
std::int16_t GetBlue(orv::OleColor c) { return static_cast<std::int16_t>((c & 0xFF0000) / 65536); }
std::int16_t MaxOf(std::int16_t a, std::int16_t b) { return a > b ? a : b; }
std::int16_t MinOf(std::int16_t a, std::int16_t b) { return a < b ? a : b; }

HSLCol RGBtoHSL(orv::OleColor c)
{
    const int r = GetRed(c), g = GetGreen(c), b = GetBlue(c);
    const int mx = MaxOf(MaxOf(r, g), b);
    const int mn = MinOf(MinOf(r, g), b);
    const int sum = mx + mn;
    const int d = mx - mn;
    const double lf = (sum * HSLMAX + RGBMAX) / (2 * RGBMAX);
    double hf = 0, sf = 0;
    // Greys keep hue and saturation 0; this also keeps d and both saturation divisors from being
    // zero.
    if (mx != mn) {
        if (lf <= HSLMAX / 2)
            sf = (d * HSLMAX + 0.5) / sum;
        else
            sf = (d * HSLMAX + 0.5) / (2 * RGBMAX - sum);
        const double rd = ((mx - r) * (HSLMAX / 6) + 0.5) / d;
        const double gd = ((mx - g) * (HSLMAX / 6) + 0.5) / d;
        const double bd = ((mx - b) * (HSLMAX / 6) + 0.5) / d;
        // Red wins ties, then green. Magenta (255, 0, 255) takes the red branch, gets about -40
        // and is wrapped to 200 below.
        if (r == mx)
            hf = bd - gd;
        else if (g == mx)
            hf = HSLMAX / 3 + rd - bd;
        else
            hf = 2 * HSLMAX / 3 + gd - rd;
        if (hf < 0)
            hf += HSLMAX;
    }
    return HSLCol{toInt16(hf), toInt16(sf), toInt16(lf)};
}

double HueToChannel(double m1, double m2, double h)
{
    // One fold is enough for a hue of 0-240 shifted by 80 either way.
    if (h < 0)
        h += HSLMAX;
    else if (h > HSLMAX)
        h -= HSLMAX;
    // The channel climbs from m1 to m2 over hues 0-40, stays at m2 up to 120, falls back by 160
    // and rests at m1.
    if (h < HSLMAX / 6)
        return m1 + ((m2 - m1) * h + HSLMAX / 12) / (HSLMAX / 6);
    if (h < HSLMAX / 2)
        return m2;
    if (h < HSLMAX * 2 / 3)
        return m1 + ((HSLMAX * 2 / 3 - h) * (m2 - m1) + HSLMAX / 12) / (HSLMAX / 6);
    return m1;
}

orv::OleColor HSLtoRGB(const HSLCol& hsl)
{
    const double H = hsl.Hue, S = hsl.Sat, L = hsl.Lum;
    double r, g, b;
    if (hsl.Sat == 0) {
        r = g = b = L * RGBMAX / HSLMAX;
    } else {
        double m2;
        if (L <= HSLMAX / 2)
            m2 = ((S + HSLMAX) * L + 0.5) / HSLMAX;
        else
            m2 = (S + L) - (S * L + 0.5) / HSLMAX;
        const double m1 = 2 * L - m2;
        r = (HueToChannel(m1, m2, H + HSLMAX / 3) * RGBMAX + 0.5) / HSLMAX;
        g = (HueToChannel(m1, m2, H) * RGBMAX + 0.5) / HSLMAX;
        b = (HueToChannel(m1, m2, H - HSLMAX / 3) * RGBMAX + 0.5) / HSLMAX;
    }
    auto channel = [](double v) {
        // Clamped before packing, since a channel above 255 would spill into its neighbour's byte.
        v = std::clamp(v, 0.0, RGBMAX);
        return static_cast<orv::OleColor>(orv::basic::roundHalfEven(v));
    };
    return channel(r) + 256 * channel(g) + 65536 * channel(b);
}

orv::OleColor ContrastColor(orv::OleColor c)
{
    // The rounded lightness is compared: pure red works out at 120.5, rounds to the even 120 and
    // gets white.
    return RGBtoHSL(c).Lum <= 120 ? 0xFFFFFFu : 0u;
}

} // namespace zuvov
