// The rectangle and free-form selection gestures, MakeSelection and ShapeMe.

#include "canvas_fixture.h"

#include <cmath>

using namespace zuvov;
using namespace zuvov::test;

using Select = CanvasTest;

TEST_F(Select, RectangleAtFourToOneSnapsToTheGrid)
{
    frmImage* f = picture(20, 20, 18);
    ASSERT_DOUBLE_EQ(f->factor, 4);
    pattern(*f);
    toolState().CurTool = tool::Select;
    const int states = f->history().count();
    // Positions snap down to the 4-pixel grid: 13.7 becomes 12 and 9 becomes 8. The move to (30,
    // 21) snaps to (28, 20), giving a band of 16 by 12.
    down(*f, 13.7, 9);
    EXPECT_TRUE(f->selecting);
    EXPECT_EQ(f->SelX, 12);
    EXPECT_EQ(f->SelY, 8);
    move(*f, 30, 21);
    EXPECT_EQ(geo::Left(f->SelectShape), 12);
    EXPECT_EQ(geo::Top(f->SelectShape), 8);
    EXPECT_EQ(geo::Width(f->SelectShape), 16);
    EXPECT_EQ(geo::Height(f->SelectShape), 12);
    up(*f, 30, 21);
    // From here the numbers are image pixels, the band divided by 4: 12 / 4 = 3, 8 / 4 = 2, 16 / 4
    // = 4 and 12 / 4 = 3. The floating box itself keeps view units and stays 16 wide.
    EXPECT_EQ(f->SelectLeft, 3);
    EXPECT_EQ(f->SelectTop, 2);
    EXPECT_EQ(f->Selectwidth, 4);
    EXPECT_EQ(f->Selectheight, 3);
    EXPECT_FALSE(f->selecting);
    EXPECT_FALSE(f->PicSelect->isHidden());
    EXPECT_TRUE(f->SelectShape->isHidden());
    EXPECT_EQ(geo::Width(f->PicSelect), 16);
    EXPECT_TRUE(main_.cutCopyEnabled);
    // Floating a selection does not push an undo state; the state comes when the selection is
    // committed.
    EXPECT_EQ(f->history().count(), states);
    EXPECT_FALSE(toolState().FreeSelection);
    // The holder is exactly that block of the picture.
    const QImage& holder = f->SelHolder->image();
    ASSERT_EQ(holder.size(), QSize(4, 3));
    EXPECT_EQ(holder, f->PicMerge->image().copy(3, 2, 4, 3));
    EXPECT_EQ(f->SelectImage->picture(), holder);
}

TEST_F(Select, DraggingUpAndLeftAtOneToOne)
{
    frmImage* f = picture(60, 60);
    toolState().CurTool = tool::Select;
    down(*f, 40, 40);
    move(*f, 10, 5);
    // Left and top come from the smaller coordinates, here those of the pointer and not of the
    // press. The size is the distance: 40 - 10 = 30 by 40 - 5 = 35.
    EXPECT_EQ(geo::Left(f->SelectShape), 10);
    EXPECT_EQ(geo::Top(f->SelectShape), 5);
    EXPECT_EQ(geo::Width(f->SelectShape), 30);
    EXPECT_EQ(geo::Height(f->SelectShape), 35);
    up(*f, 10, 5);
    EXPECT_EQ(f->SelectLeft, 10);
    EXPECT_EQ(f->Selectheight, 35);
}

TEST_F(Select, AClickSelectsNothingAtAnyZoom)
{
    for (int level : {15, 18, 12}) {
        frmImage* f = picture(40, 40, level);
        toolState().CurTool = tool::Select;
        // The flag is cleared on every pass, so that a true value after the click could only come
        // from the click itself.
        main_.cutCopyEnabled = false;
        const int states = f->history().count();
        down(*f, 13.7, 9);
        up(*f, 13.7, 9);
        EXPECT_TRUE(f->PicSelect->isHidden()) << level;
        EXPECT_FALSE(main_.cutCopyEnabled) << level;
        EXPECT_EQ(f->history().count(), states) << level;
        // Moving within the same grid cell is no selection either.
        drag(*f, {{13.7, 9}, {14.2, 9.5}});
        // At 4:1 both points fall in the cell that starts at (12, 8). At 1:1 the x values fall in
        // columns 13 and 14, but both y values are in row 9, so the height is zero and nothing is
        // selected.
        EXPECT_TRUE(f->PicSelect->isHidden()) << level;
    }
}

TEST_F(Select, ANewRectangleCommitsTheFloatingOneFirst)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    toolState().CurTool = tool::Select;
    drag(*f, {{0, 0}, {5, 5}});
    // Moving the box directly stands in for the user dragging it. The next press must commit it at
    // (30, 30), not where it was taken from.
    geo::move(f->PicSelect, 30, 30);
    const orv::OleColor corner = px(*f, 0, 0);
    const int states = f->history().count();
    drag(*f, {{10, 10}, {20, 20}});
    // The one new state is the commit of the old box; the new rectangle adds none.
    EXPECT_EQ(f->history().count() - states, 1);
    EXPECT_EQ(px(*f, 30, 30), corner);
    EXPECT_EQ(f->SelectLeft, 10);
    EXPECT_FALSE(f->PicSelect->isHidden());
}

namespace {
// Distance from p to the segment a-b.
double distance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    // t is the place of the nearest point along the segment, clamped so that it stays between a
    // and b. The two ends must differ, or the division is by zero.
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    // q is the vector from p to the nearest point. For p (5, 10), a (5, 5) and b (20, 8), t is 15
    // / 234, q is about (0.96, -4.81) and the distance is 4.9.
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}
bool insidePolygon(QPointF p, const std::vector<QPointF>& poly)
{
    bool in = false;
    // j trails i by one and starts at the last corner, so the closing edge is tested too. For an
    // empty polygon the size minus one wraps, but the loop body does not run.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const QPointF a = poly[i], b = poly[j];
        // An edge counts when it crosses p's row to the right of p, and an odd number of crossings
        // means inside. The strict comparison on both ends skips horizontal edges, so the division
        // never meets a zero, and counts a corner lying on the row consistently.
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}
} // namespace

TEST_F(Select, LassoFloatsExactlyTheEnclosedPixels)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    const QImage original = snapshot(*f);
    toolState().CurTool = tool::FreeSelect;
    const std::vector<QPointF> lasso = {{5, 5}, {20, 8}, {12, 30}};
    down(*f, 5, 5);
    EXPECT_EQ(f->PicMerge->dc().rop2(), orv::gdi::R2_NOT);
    move(*f, 20, 8);
    move(*f, 12, 30);
    // The bounds grow with each move and are the extremes of all points so far. The release uses
    // them for the floating box and then clears them, as the check of LassoRight shows.
    EXPECT_EQ(f->LassoLeft, 5);
    EXPECT_EQ(f->LassoTop, 5);
    EXPECT_EQ(f->LassoRight, 20);
    EXPECT_EQ(f->LassoBottom, 30);
    const int states = f->history().count();
    up(*f, 12, 30);
    EXPECT_EQ(f->history().count(), states);
    EXPECT_TRUE(toolState().FreeSelection);
    EXPECT_TRUE(main_.cutCopyEnabled);
    EXPECT_EQ(f->PicMerge->dc().rop2(), orv::gdi::R2_COPYPEN);
    EXPECT_EQ(f->LassoRight, 0);
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    // The size is the difference of the bounds, 20 - 5 by 30 - 5, so the box leaves out the column
    // and row at the right and bottom bounds.
    EXPECT_EQ(f->PicFreeSelect->geometry(), QRect(5, 5, 15, 25));
    const QImage& holder = f->SelHolder->image();
    ASSERT_EQ(holder.size(), QSize(15, 25));
    // Box pixels that the lasso does not enclose hold this key colour, so any other value in the
    // holder means the pixel was taken.
    const QRgb key = orv::toQRgb(kTransparentKey);
    int taken = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 15; ++x) {
            const QPointF p(x + 5, y + 5);
            const QRgb h = holder.pixel(x, y);
            if (h != key) {
                ++taken;
                EXPECT_EQ(h, original.pixel(x + 5, y + 5));
            }
            double edge = 1e9;
            for (size_t i = 0; i < lasso.size(); ++i)
                edge = std::min(edge, distance(p, lasso[i], lasso[(i + 1) % lasso.size()]));
            // The drawn outline and the exact polygon can disagree by a pixel along the edges, so
            // the strict comparison is limited to points at least 1.5 away from them.
            if (edge < 1.5)
                continue; // on or next to the outline
            EXPECT_EQ(h != key, insidePolygon(p, lasso)) << x + 5 << "," << y + 5;
        }
    }
    // The triangle covers 177 square pixels. Requiring 80 leaves ample room for the outline and
    // rules out a nearly empty holder.
    EXPECT_GT(taken, 80);
    // The floating box shows the taken pixels and nothing else.
    const QRegion region = f->PicFreeSelect->mask();
    // Mask coordinates are relative to the box. (12, 14) is close to the triangle's centroid; the
    // two bottom corners of the box lie outside it, as only its tip at x = 12 reaches that far
    // down.
    EXPECT_TRUE(region.contains(QPoint(12 - 5, 14 - 5)));
    EXPECT_FALSE(region.contains(QPoint(0, 24)));
    EXPECT_FALSE(region.contains(QPoint(14, 24)));
    // The picture still carries the dotted outline; the picture without it
    // is in Pic1BU.
    EXPECT_FALSE(changed(original, f->PicMerge->image()).empty());
    EXPECT_TRUE(changed(original, f->Pic1BU->image()).empty());
}

TEST_F(Select, LassoTouchingTheTopLeftCornerTakesOnlyItsInside)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{0, 0}, {20, 0}, {0, 20}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    const QImage& holder = f->SelHolder->image();
    const QRgb key = orv::toQRgb(kTransparentKey);
    EXPECT_NE(holder.pixel(4, 4), key);     // inside the triangle
    // The slanted side joins (20, 0) and (0, 20), so points with x + y above 20 are outside: 32
    // here, against 8 for the pixel at (4, 4).
    EXPECT_EQ(holder.pixel(16, 16), key);   // in its box, outside the triangle
    EXPECT_EQ(holder.pixel(0, 10), key);    // the outline itself
}

TEST_F(Select, LassoOnABlackPictureStillTakesItsInside)
{
    frmImage* f = picture(40, 40, 15, orv::RGB(0, 0, 0));
    f->PicMerge->image().fill(qRgb(0, 0, 0));
    // The box starts at (5, 5), so this red marker must turn up at holder pixel (10, 10). The
    // second check wants a plain black pixel to be taken as black and not treated as outside.
    f->PicMerge->image().setPixel(15, 15, qRgb(255, 0, 0));
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    EXPECT_EQ(f->SelHolder->image().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(f->SelHolder->image().pixel(5, 5), qRgb(0, 0, 0));
}

TEST_F(Select, LassoInOneRowLeavesNothing)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    const QImage original = snapshot(*f);
    toolState().CurTool = tool::FreeSelect;
    main_.cutCopyEnabled = false;
    // All points share row 10, so the bounds have no height and there is nothing to float. The
    // inverted outline must still be wiped from both the picture and the view, and the normal
    // raster operation restored.
    drag(*f, {{5, 10}, {30, 10}, {12, 10}});
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
    EXPECT_TRUE(changed(original, f->PicMerge->image()).empty());
    EXPECT_TRUE(changed(original, f->Image1->picture()).empty());
    EXPECT_FALSE(main_.cutCopyEnabled);
    EXPECT_EQ(f->PicMerge->dc().rop2(), orv::gdi::R2_COPYPEN);
}

TEST_F(Select, LassoAtTwoToOneScalesTheFloatingBox)
{
    frmImage* f = picture(40, 40, 16);
    pattern(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    EXPECT_EQ(f->PicFreeSelect->geometry(), QRect(10, 10, 40, 40));
    // Holder pixel (5, 5) is picture pixel (10, 10), drawn 2 x 2 in the box.
    const QRgb p = f->PicMerge->image().pixel(10, 10);
    // The holder is compared with Pic1BU, which is free of the lasso outline. View corner 10 is
    // image pixel 5, so holder pixel (5, 5) is picture pixel (10, 10).
    EXPECT_EQ(f->SelHolder->image().pixel(5, 5), f->Pic1BU->image().pixel(10, 10));
    EXPECT_EQ(f->PicFreeSelect->image().pixel(10, 10), p);
    EXPECT_EQ(f->PicFreeSelect->image().pixel(11, 11), p);
}

TEST_F(Select, FreeSelectClickOnAFloatingSelectionCommitsAndDrawsNoLasso)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {20, 5}, {20, 20}, {5, 20}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    const int states = f->history().count();
    down(*f, 30, 30);
    // The flag lasts for the rest of this gesture, so the moves that follow the committing press
    // draw no outline. The release clears it, which lets the next drag start a lasso.
    EXPECT_TRUE(f->SkipLasso);
    EXPECT_EQ(f->history().count() - states, 1);
    const QImage committed = snapshot(*f);
    move(*f, 35, 30);
    move(*f, 35, 35);
    up(*f, 35, 35);
    EXPECT_FALSE(f->SkipLasso);
    EXPECT_TRUE(changed(committed, f->PicMerge->image()).empty());
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
    EXPECT_EQ(f->history().count() - states, 1);
    // The next drag draws one.
    drag(*f, {{25, 25}, {35, 25}, {35, 35}});
    EXPECT_FALSE(f->PicFreeSelect->isHidden());
}

TEST(ShapeMeRegion, KeyOtherKeyLeavesTheMiddleColumn)
{
    orv::forms::PictureBox box;
    box.resize(3, 1);
    box.surface().setPixel(0, 0, kTransparentKey);
    box.surface().setPixel(1, 0, orv::RGB(1, 2, 3));
    box.surface().setPixel(2, 0, kTransparentKey);
    ShapeMe(kTransparentKey, true, nullptr, &box);
    EXPECT_EQ(box.mask(), QRegion(1, 0, 1, 1));
    // All key: nothing of the box shows (not the whole box).
    box.surface().fill(kTransparentKey);
    ShapeMe(kTransparentKey, true, nullptr, &box);
    // Only the part of the mask within the box matters, so a region lying wholly outside the box
    // also passes as showing nothing.
    EXPECT_TRUE((box.mask() & QRegion(box.rect())).isEmpty());
}

TEST_F(Select, LassoBeyondThePictureTakesItsPartInside)
{
    // The lasso leaves the picture: what it encloses of the picture is
    // taken, and the work stays the picture's size (at 1:16 a drag across
    // the screen spans some 24000 image pixels).
    struct Case {
        const char* what;
        int level;
        std::vector<QPointF> lasso; // view pixels
        QRegion taken;              // image pixels: the whole inside
    };
    // At 1:16 the press can only be on the view's 2.5 pixels, at image
    // (0, 0); the rest of the lasso runs far outside.
    const Case cases[] = {
        {"around the whole picture at 1:16", 0,
         {{0.03, 0.03}, {-100, 0}, {-100, 900}, {1500, 900}, {1500, -100}, {0, -100}},
         QRegion(0, 0, 40, 40) - QRegion(0, 0, 1, 1)},
        {"over the right edge at 1:1", 15, {{10, 10}, {60, 10}, {60, 30}, {10, 30}}, QRegion(11, 11, 29, 19)},
        {"over the bottom and left at 1:1", 15, {{30, 5}, {30, 70}, {-8, 70}, {-8, 5}}, QRegion(0, 6, 30, 34)},
    };
    // At 1:1 the outline itself is not taken. Its top row 10 and left column 10 leave x 11 to 39
    // and y 11 to 29, which is 29 by 19. In the third case the right side at x = 30 and the top at
    // y = 5 leave 30 by 34.
    for (const Case& c : cases) {
        frmImage* f = picture(40, 40, c.level);
        pattern(*f);
        const QImage original = snapshot(*f);
        toolState().CurTool = tool::FreeSelect;
        drag(*f, c.lasso);
        ASSERT_FALSE(f->PicFreeSelect->isHidden()) << c.what;
        const QImage& holder = f->SelHolder->image();
        EXPECT_LE(holder.width(), 40) << c.what;
        EXPECT_LE(holder.height(), 40) << c.what;
        // Holder pixel (0, 0) is the picture pixel at the box's corner.
        const QPoint at(int(std::lround(geo::Left(f->PicFreeSelect) / f->factor)),
                        int(std::lround(geo::Top(f->PicFreeSelect) / f->factor)));
        const QRgb key = orv::toQRgb(kTransparentKey);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QPoint h = QPoint(x, y) - at;
                // The bounds test must come first, because reading a pixel outside the holder is
                // invalid. Picture pixels beyond the holder simply count as not taken.
                const bool in = holder.rect().contains(h) && holder.pixel(h) != key;
                EXPECT_EQ(in, c.taken.contains(QPoint(x, y))) << c.what << " at " << x << "," << y;
                if (in)
                    EXPECT_EQ(holder.pixel(h), original.pixel(x, y)) << c.what;
            }
        // Committed where it floats, the picture is as it was.
        toolState().CurTool = tool::Pointer;
        // A press with the pointer tool commits the floating selection. As it was not moved, each
        // taken pixel lands back on itself, and the outline must be gone as well.
        down(*f, 0, 0);
        up(*f, 0, 0);
        EXPECT_TRUE(changed(original, f->PicMerge->image()).empty()) << c.what;
    }
}
