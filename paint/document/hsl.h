#pragma once
// Hue, saturation and lightness on a 0-240 scale, converted with exactly the
// same double-precision steps every time, so that the colour box, the picker
// and the frame styles show and store identical numbers. Hue may come out as
// 240 for colours just short of a full turn; it is not folded to 0.

#include "color/color.h"

#include <cstdint>

namespace zuvov {

struct HSLCol {
    std::int16_t Hue = 0;
    std::int16_t Sat = 0;
    std::int16_t Lum = 0;
    friend bool operator==(const HSLCol&, const HSLCol&) = default;
};

// Channels of a 0x00BBGGRR colour (high byte must be 0).
std::int16_t GetRed(orv::OleColor c);
std::int16_t GetGreen(orv::OleColor c);
std::int16_t GetBlue(orv::OleColor c);
std::int16_t MaxOf(std::int16_t a, std::int16_t b);
std::int16_t MinOf(std::int16_t a, std::int16_t b);

HSLCol RGBtoHSL(orv::OleColor c);
// Out-of-range fields are accepted; each channel is clamped to 0-255.
orv::OleColor HSLtoRGB(const HSLCol& hsl);
double HueToChannel(double m1, double m2, double hue);
// White (0xFFFFFF) for a lightness of 120 or less, else black.
orv::OleColor ContrastColor(orv::OleColor c);

} // namespace zuvov
