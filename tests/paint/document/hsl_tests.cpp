#include "document/hsl.h"

#include <gtest/gtest.h>

using namespace zuvov;
using orv::RGB;

namespace {

struct Worked {
    int r, g, b;
    HSLCol hsl;
    int r2, g2, b2;
    bool white;
};

// Every worked value of the colour model, with the colour HSLtoRGB gives back.
const Worked kWorked[] = {
    {255, 0, 0, {0, 240, 120}, 255, 1, 0, true},
    {0, 255, 0, {80, 240, 120}, 0, 255, 1, true},
    {0, 0, 255, {160, 240, 120}, 0, 0, 255, true},
    {255, 128, 0, {20, 240, 120}, 255, 128, 0, true},
    {255, 0, 1, {240, 240, 120}, 255, 0, 0, true},
    {9, 48, 0, {72, 240, 23}, 10, 49, 0, true},
    {100, 150, 200, {140, 114, 142}, 101, 151, 200, false},
    {0, 0, 0, {0, 0, 0}, 0, 0, 0, true},
    {17, 17, 17, {0, 0, 16}, 17, 17, 17, true},
    {128, 128, 128, {0, 0, 121}, 129, 129, 129, false},
    {255, 255, 255, {0, 0, 240}, 255, 255, 255, false},
};

} // namespace

TEST(Hsl, WorkedValuesRoundTripAndContrast)
{
    for (const Worked& w : kWorked) {
        SCOPED_TRACE(testing::Message() << w.r << "," << w.g << "," << w.b);
        const HSLCol hsl = RGBtoHSL(RGB(w.r, w.g, w.b));
        EXPECT_EQ(hsl.Hue, w.hsl.Hue);
        EXPECT_EQ(hsl.Sat, w.hsl.Sat);
        EXPECT_EQ(hsl.Lum, w.hsl.Lum);
        EXPECT_EQ(HSLtoRGB(hsl), RGB(w.r2, w.g2, w.b2));
        EXPECT_EQ(ContrastColor(RGB(w.r, w.g, w.b)), w.white ? 0xFFFFFFu : 0u);
    }
}

TEST(Hsl, TiesAndBranches)
{
    // Yellow takes the red branch; cyan the green one; magenta the red one.
    EXPECT_EQ(RGBtoHSL(RGB(255, 255, 0)).Hue, 40);
    EXPECT_EQ(RGBtoHSL(RGB(0, 255, 255)).Hue, 120);
    EXPECT_EQ(RGBtoHSL(RGB(255, 0, 255)).Hue, 200);
    // Grey ignores the hue on the way back.
    EXPECT_EQ(HSLtoRGB({0, 0, 121}), RGB(129, 129, 129));
    EXPECT_EQ(HSLtoRGB({200, 0, 121}), RGB(129, 129, 129));
    // 240 is a hue of its own and is not folded to 0.
    EXPECT_NE(HSLtoRGB({240, 240, 120}), HSLtoRGB({0, 240, 120}));
}

TEST(Hsl, OutOfRangeInputIsClampedNotRefused)
{
    const orv::OleColor c = HSLtoRGB({0, 240, 400});
    EXPECT_EQ(c, RGB(255, 255, 255));
    EXPECT_EQ(HSLtoRGB({0, 0, -50}), 0u);
    EXPECT_EQ(HSLtoRGB({-100, 240, 120}) & 0xFF000000u, 0u);
}

TEST(Hsl, Channels)
{
    const orv::OleColor c = RGB(1, 2, 3);
    EXPECT_EQ(GetRed(c), 1);
    EXPECT_EQ(GetGreen(c), 2);
    EXPECT_EQ(GetBlue(c), 3);
    EXPECT_EQ(MaxOf(3, 7), 7);
    EXPECT_EQ(MinOf(3, 7), 3);
}
