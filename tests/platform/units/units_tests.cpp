/*
 * Checks conversion between twips and pixels: which factor applies, how results round and where
 * they clamp. The factor is process-wide and comes from the screen, from ORVANE_TWIPS_PER_PIXEL or
 * from setTwipsPerPixel. Tests that change it put it back, because others count on 15.
 */
#include "units/units.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orv::units;

namespace {
struct FactorGuard {
    ~FactorGuard() { resetTwipsPerPixel(); }
};
} // namespace

TEST(Units, FifteenAtTheTestScreenAndPinnedByEnvironment)
{
    const QByteArray saved = qgetenv("ORVANE_TWIPS_PER_PIXEL");
    qunsetenv("ORVANE_TWIPS_PER_PIXEL");
    // 1440 twips to the inch divided by 96 dots gives 15.
    EXPECT_EQ(twipsPerPixelX(), 15.0); // the offscreen screen's 96 logical DPI
    qputenv("ORVANE_TWIPS_PER_PIXEL", "12");
    EXPECT_EQ(twipsPerPixelX(), 12.0);
    EXPECT_EQ(twipsPerPixelY(), 12.0);
    qputenv("ORVANE_TWIPS_PER_PIXEL", "nonsense"); // not a factor: the screen's
    EXPECT_EQ(twipsPerPixelX(), 15.0);
    qputenv("ORVANE_TWIPS_PER_PIXEL", "15");
    EXPECT_EQ(pixelsToTwips(100), 1500);
    EXPECT_EQ(twipsToPixels(2385), 159);
    EXPECT_EQ(twipsToPixelsY(-600), -40);
    // A null value means the variable was unset, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("ORVANE_TWIPS_PER_PIXEL");
    else
        qputenv("ORVANE_TWIPS_PER_PIXEL", saved);
}

TEST(Units, WholeNumberConversionsRoundHalfToEven)
{
    // 15 twips per pixel: x.5 pixels fall on odd multiples of 7.5 twips.
    struct { double twips; int pixels; } cases[] = {
        {7.5, 0}, {22.5, 2}, {37.5, 2}, {52.5, 4}, {-7.5, 0}, {-22.5, -2}, {7.4, 0}, {7.6, 1},
    };
    // 22.5 is 1.5 pixels and 37.5 is 2.5; both go to the even 2.
    for (auto c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    FactorGuard guard;
    setTwipsPerPixel(12.5); // pixels 0.5 -> 6.25 twips: no tie; 2 pixels -> 25
    EXPECT_EQ(pixelsToTwips(0.5), 6);
    EXPECT_EQ(pixelsToTwips(2), 25);
    EXPECT_EQ(pixelsToTwips(0.2), 2); // 2.5 -> 2
    EXPECT_EQ(pixelsToTwips(0.6), 8); // 7.5 -> 8
}

TEST(Units, OverrideWinsUntilReset)
{
    FactorGuard guard;
    setTwipsPerPixel(12, 10);
    EXPECT_EQ(twipsPerPixelX(), 12.0);
    EXPECT_EQ(twipsPerPixelY(), 10.0);
    // Each axis uses its own factor: 1440 / 12 and 1440 / 10.
    EXPECT_EQ(twipsToPixels(QSize(1440, 1440)), QSize(120, 144));
    EXPECT_EQ(pixelsToTwips(QPoint(3, 3)), QPoint(36, 30));
    EXPECT_DOUBLE_EQ(twipsToPixelsExactX(100), 100.0 / 12.0);

    // Nonsense factors are ignored, never divided by.
    setTwipsPerPixel(0, 10);
    setTwipsPerPixel(-3);
    setTwipsPerPixel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(twipsPerPixelX(), 12.0);

    resetTwipsPerPixel();
    EXPECT_EQ(twipsPerPixelX(), 15.0);
}

TEST(Units, RectanglesConvertPositionAndSizeSeparately)
{
    // Size 22.5 twips -> 2 px at either position: the size must not depend on
    // where the rectangle stands.
    const QRect a = twipsToPixels(QRect(7, 0, 22, 30));
    const QRect b = twipsToPixels(QRect(8, 0, 22, 30));
    // x 7 goes to 0 and 8 to 1, while width 22 gives 1 for both. Converting the right edges, 29
    // and 30, would put both at 2 and make the widths 2 and 1.
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(twipsToPixels(QRect(-600, 3720, 2895, 390)), QRect(-40, 248, 193, 26));
    EXPECT_EQ(pixelsToTwips(QRect(1, 2, 3, 4)), QRect(15, 30, 45, 60));
}

TEST(Units, HugeValuesClampInsteadOfWrapping)
{
    EXPECT_EQ(pixelsToTwips(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(pixelsToTwips(-1e12), std::numeric_limits<int>::min());
    // Infinity gives 0, unlike large finite values, which stop at the int limits.
    EXPECT_EQ(twipsToPixels(std::numeric_limits<double>::infinity()), 0);
}
