// The frames' tile arrangement: windows side by side or stacked, grids
// without overlap that fill the area.

#include "window_arrange.h"

#include <gtest/gtest.h>

using orv::tileRects;

namespace {

TEST(Tile, VerticalPutsThreeWindowsSideBySide)
{
    const QList<QRect> r = tileRects(3, QRect(0, 0, 900, 600), true);
    // ASSERT stops here when the count is wrong, before the loop reads past the end of the list.
    ASSERT_EQ(r.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i], QRect(300 * i, 0, 300, 600));
    }
    const QList<QRect> h = tileRects(3, QRect(0, 0, 900, 600), false);
    ASSERT_EQ(h.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h[i], QRect(0, 200 * i, 900, 200));
}

TEST(Tile, ManyWindowsFillTheAreaWithoutOverlap)
{
    const QRect area(10, 20, 1000, 700);
    // The counts include ones like 5 and 7 that do not make an even grid, and the area starts at
    // (10, 20), so a layout that forgets the offset leaves it.
    for (int n : {1, 4, 5, 7, 10}) {
        for (bool vertical : {true, false}) {
            const QList<QRect> r = tileRects(n, area, vertical);
            ASSERT_EQ(r.size(), n);
            long long sum = 0;
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(area.contains(r[i])) << n;
                sum += 1LL * r[i].width() * r[i].height();
                for (int j = i + 1; j < n; ++j)
                    EXPECT_FALSE(r[i].intersects(r[j])) << n << " " << i << " " << j;
            }
            // Tiles that lie inside the area, do not overlap and add up to its 700000 pixels must
            // cover it without a gap. Rounding losses would show here: three columns of 333 pixels
            // fill only 999 of 1000.
            EXPECT_EQ(sum, 1000LL * 700) << n;
        }
    }
    // No windows or an empty area give an empty list, so the caller has nothing to place.
    EXPECT_TRUE(tileRects(0, area, true).isEmpty());
    EXPECT_TRUE(tileRects(3, QRect(), true).isEmpty());
}

} // namespace
