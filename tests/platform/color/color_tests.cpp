/*
 * Checks that colours packed with red in the low byte keep their channels on the way to and from
 * Qt's types, and that system colour indices resolve to fixed RGB values.
 */
#include "color/color.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(Color, ChannelsAndQtBoundary)
{
    // 160, 148 and 136 are A0, 94 and 88 in hex; blue takes the high place, hence 0x8894A0.
    const OleColor c = RGB(160, 148, 136);
    EXPECT_EQ(c, 0x8894A0u);
    EXPECT_EQ(redOf(c), 160);
    EXPECT_EQ(greenOf(c), 148);
    EXPECT_EQ(blueOf(c), 136);
    EXPECT_EQ(toQRgb(c), qRgb(160, 148, 136));
    EXPECT_EQ(fromQRgb(qRgba(1, 2, 3, 4)), RGB(1, 2, 3));
    EXPECT_EQ(fromQColor(toQColor(RGB(9, 8, 7))), RGB(9, 8, 7));
}

TEST(Color, SystemColoursComeFromTheFixedTable)
{
    struct { int index; OleColor expect; } cases[] = {
        {syscolor::Menu, RGB(212, 208, 200)}, {syscolor::Window, RGB(255, 255, 255)},
        {syscolor::CaptionText, RGB(255, 255, 255)}, {syscolor::AppWorkspace, RGB(128, 128, 128)},
        {syscolor::HighlightText, RGB(255, 255, 255)}, {syscolor::ButtonFace, RGB(212, 208, 200)},
        {syscolor::ButtonShadow, RGB(128, 128, 128)}, {syscolor::ButtonHighlight, RGB(255, 255, 255)},
        {syscolor::Light3D, RGB(212, 208, 200)},
    };
    for (auto c : cases) {
        EXPECT_TRUE(isSystemColor(systemColor(c.index)));
        EXPECT_EQ(translateColor(systemColor(c.index)), c.expect) << c.index;
    }
    // An index outside the table gives black; with 0x01 on top, only the low three bytes count.
    EXPECT_EQ(translateColor(0x8000FFFFu), RGB(0, 0, 0));
    EXPECT_EQ(translateColor(0x01FFFFFFu), 0xFFFFFFu);
}
