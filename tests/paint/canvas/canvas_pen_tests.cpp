// Pen tips, eraser, line and polyline.

#include "canvas_fixture.h"

#include "canvas/canvas_pen.h"

using namespace zuvov;
using namespace zuvov::test;

namespace {
// Both ends are included, so row(20, 18, 22) holds five pixels. When from is greater than to, the
// loop does not run and the set is empty.
PixelSet row(int y, int from, int to)
{
    PixelSet s;
    for (int x = from; x <= to; ++x)
        s.insert({x, y});
    return s;
}
PixelSet column(int x, int from, int to)
{
    PixelSet s;
    for (int y = from; y <= to; ++y)
        s.insert({x, y});
    return s;
}
// The first set comes in by value, so the caller's set stays as it was. A pixel found in both sets
// is kept once, which lets the polyline test join strokes that share their corner pixels.
PixelSet unite(PixelSet a, const PixelSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}
} // namespace

// The sign order is part of the result: tip 3 starts at +5 and ends at -5, which is why the bar in
// the next test is listed from its right end to its left.
TEST(TipOffsets, TableOfTheFiveTips)
{
    struct Case {
        int tip;
        TipOffsets o;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}}, {1, {-5, -5, 5, 5}}, {2, {-5, 5, 5, -5}}, {3, {5, 0, -5, 0}}, {4, {0, 5, 0, -5}},
    };
    for (const Case& c : cases) {
        const TipOffsets o = tipOffsets(c.tip, 5);
        EXPECT_EQ(o.x1, c.o.x1) << c.tip;
        EXPECT_EQ(o.y1, c.o.y1) << c.tip;
        EXPECT_EQ(o.x2, c.o.x2) << c.tip;
        EXPECT_EQ(o.y2, c.o.y2) << c.tip;
    }
}

using Pen = CanvasTest;

TEST_F(Pen, HorizontalBarAtTwoToOneSetsExactlyThesePixels)
{
    // Press at view (40, 40): image (22, 20) to (18, 20); a move to view
    // (50, 40): image (24, 20) to (21, 20).
    frmImage* f = picture(40, 40, 16);
    // The expected numbers apply tip size 4 in view pixels at the press: (40 + 4) / 2 = 22 and (40
    // - 4) / 2 = 18. At the move they apply it to image points: the old point 20 + 4 = 24 and the
    // new point 25 - 4 = 21.
    toolState().PenTip = 3;
    settings_.tip = 4;
    const QImage before = snapshot(*f);
    down(*f, 40, 40);
    EXPECT_EQ(changed(before, f->PicMerge->image()), row(20, 18, 22));
    move(*f, 50, 40);
    EXPECT_EQ(changed(before, f->PicMerge->image()), row(20, 18, 24));
    // The stored point is the pointer's own image position, 50 / 2 = 25, without the tip offset.
    // The next segment starts from it.
    EXPECT_EQ(f->sx, 25);
    EXPECT_EQ(f->sy, 20);
    up(*f, 50, 40);
}

TEST_F(Pen, LeftSlashAtOneToOne)
{
    frmImage* f = picture(50, 50);
    toolState().PenTip = 1;
    settings_.tip = 5;
    const QImage before = snapshot(*f);
    down(*f, 20, 20);
    PixelSet diagonal;
    for (int i = 15; i <= 25; ++i)
        diagonal.insert({i, i});
    EXPECT_EQ(changed(before, f->PicMerge->image()), diagonal);
    // The segment runs from the old point plus the first tip offset, 20 - 5 = 15, to the new point
    // plus the second, (30 + 5, 20 + 5). The result is one slanted line, not a swept band.
    move(*f, 30, 20);
    // From (15, 15) to (35, 25).
    const PixelSet now = changed(before, f->PicMerge->image());
    EXPECT_TRUE(now.count({35, 25}));
    EXPECT_TRUE(now.count({25, 20}));
    EXPECT_FALSE(now.count({36, 25}));
    EXPECT_FALSE(now.count({15, 14}));
    // 21 pixels from (15, 15) to (35, 25), at least (15, 15) shared.
    EXPECT_LE(now.size(), diagonal.size() + 20);
    // At x = 16 the exact line lies at y = 15.5. Rounded up, it also shares (16, 16) with the
    // diagonal and adds 19 pixels; rounded down, it adds 20. Both roundings are accepted.
    EXPECT_GE(now.size(), diagonal.size() + 19);
    up(*f, 30, 20);
}

TEST_F(Pen, RoundTipClickIsOneDotShownAtTheRelease)
{
    frmImage* f = picture(40, 40);
    settings_.thickness = 3;
    settings_.color = orv::RGB(0, 0, 255);
    const QImage shown = f->Image1->picture().copy();
    // The fractional position is cut down to (20, 20). Rounding 20.6 up would centre the dot on
    // row 21, and (19, 19) below would stay white.
    down(*f, 20.4, 20.6);
    EXPECT_EQ(px(*f, 20, 20), orv::RGB(0, 0, 255));
    EXPECT_EQ(px(*f, 19, 19), orv::RGB(0, 0, 255));
    EXPECT_EQ(px(*f, 21, 21), orv::RGB(0, 0, 255));
    EXPECT_EQ(px(*f, 22, 20), orv::RGB(255, 255, 255));
    // The view has not been refreshed yet.
    EXPECT_EQ(f->Image1->picture().pixel(20, 20), shown.pixel(20, 20));
    up(*f, 20, 20);
    EXPECT_EQ(f->Image1->picture().pixel(20, 20), orv::toQRgb(orv::RGB(0, 0, 255)));
}

TEST_F(Pen, StrokeShowsInTheViewWhileItIsDrawn)
{
    frmImage* f = picture(200, 100, 17);
    settings_.color = orv::RGB(0, 128, 0);
    down(*f, 30, 30);
    move(*f, 60, 30);
    move(*f, 90, 30);
    // Whatever picture the view shows, it shows the stroke so far.
    const QPoint src = f->Image1->sourcePixel(75, 30);
    // Level 17 shows the picture at 3:1, so view (75, 30) is image (25, 10), a point in the middle
    // of the second move's segment.
    EXPECT_EQ(src, QPoint(25, 10));
    // Setting the alpha bits on the view's pixel lets it compare equal whether or not the shown
    // image format carries alpha.
    EXPECT_EQ(f->Image1->picture().pixel(src) | 0xFF000000u, orv::toQRgb(orv::RGB(0, 128, 0)));
    up(*f, 90, 30);
    // This compares buffer addresses, not colours: after the release the view and PicMerge must
    // share the same pixel memory. The const access reads PicMerge without asking for a writable
    // image.
    EXPECT_EQ(f->Image1->picture().constBits(), std::as_const(*f->PicMerge).image().constBits());
}

TEST_F(Pen, StrokeStaysInStepWhenSomethingElseSetsTheView)
{
    frmImage* f = picture(100, 100);
    settings_.color = orv::RGB(255, 0, 0);
    down(*f, 10, 10);
    move(*f, 20, 10);
    // Another command puts the picture into the view in the middle of it.
    f->Image1->setPicture(f->PicMerge->image());
    move(*f, 30, 10);
    move(*f, 30, 30);
    const QImage& shown = f->Image1->picture();
    // The points lie on the segment drawn before the view was replaced, on the first one after it
    // and on the last one. A stroke that went on updating a stale picture would miss the later
    // two.
    for (QPoint p : {QPoint(15, 10), QPoint(25, 10), QPoint(30, 25)})
        EXPECT_EQ(shown.pixel(p) | 0xFF000000u, qRgb(255, 0, 0)) << p.x() << "," << p.y();
    up(*f, 30, 30);
}

TEST_F(Pen, EraserPaintsABandInTheBackColour)
{
    frmImage* f = picture(40, 40, 15, orv::RGB(0, 0, 0));
    // The picture is made with black as its back colour and then filled with another, so that
    // erased pixels can be told from untouched ones.
    f->PicMerge->image().fill(qRgb(200, 10, 10));
    toolState().CurTool = tool::Eraser;
    settings_.thickness = 3;
    drag(*f, {{10, 10}, {20, 10}});
    // Width 3 reaches one pixel past the path on each side: x from 10 - 1 to 20 + 1, y from 9 to
    // 11. The two checks after the loop look two pixels beyond the band.
    for (int x = 9; x <= 21; ++x)
        for (int y = 9; y <= 11; ++y)
            EXPECT_EQ(px(*f, x, y), 0u) << x << "," << y;
    EXPECT_EQ(px(*f, 10, 13), orv::RGB(200, 10, 10));
    EXPECT_EQ(px(*f, 23, 10), orv::RGB(200, 10, 10));
}

TEST_F(Pen, LineRubberBandAndSegment)
{
    frmImage* f = picture(40, 40, 16);
    toolState().CurTool = tool::Line;
    const QImage before = snapshot(*f);
    down(*f, 10, 10);
    EXPECT_FALSE(f->Line1->isHidden());
    move(*f, 30, 10);
    // The rubber band is kept in view pixels, while the committed segment is in image pixels: 10 /
    // 2 = 5 to 40 / 2 = 20. Until the release the picture stays unchanged.
    EXPECT_EQ(f->Line1->X1(), 10);
    EXPECT_EQ(f->Line1->X2(), 30);
    EXPECT_TRUE(changed(before, f->PicMerge->image()).empty());
    up(*f, 40, 10);
    EXPECT_TRUE(f->Line1->isHidden());
    EXPECT_EQ(changed(before, f->PicMerge->image()), row(5, 5, 20));
    // The line tool leaves the stored point at the press, 10 / 2 = 5, whereas the pen moves it
    // along with the pointer.
    EXPECT_EQ(f->sx, 5);
}

TEST_F(Pen, LineClickIsOneDotOfThePenWidth)
{
    frmImage* f = picture(40, 40);
    toolState().CurTool = tool::Line;
    settings_.thickness = 2;
    const QImage before = snapshot(*f);
    drag(*f, {{10, 10}});
    // An even width has no centre pixel, so the dot covers the clicked pixel and its neighbours to
    // the right and below.
    EXPECT_EQ(changed(before, f->PicMerge->image()), (PixelSet{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
}

TEST_F(Pen, PolylineJoinsSegmentsAndUndoesThemOneByOne)
{
    frmImage* f = picture(60, 60);
    toolState().CurTool = tool::Polyline;
    // While this is set, the next press becomes the start of a new polyline. The drags after that
    // ignore where they were pressed and join on to the previous release.
    f->curpoly = true;
    const QImage before = snapshot(*f);
    const int states = f->history().count();
    drag(*f, {{10, 10}, {20, 12}, {30, 10}});    // A (10, 10) to B (30, 10)
    drag(*f, {{50, 50}, {30, 40}});              // anywhere, released at C (30, 40)
    drag(*f, {{5, 5}, {10, 40}});                // anywhere, released at D (10, 40)
    EXPECT_EQ(f->history().count() - states, 3);
    // The detour through (20, 12) leaves no trace, since a segment runs straight from its start to
    // the release point.
    const PixelSet expected = unite(unite(row(10, 10, 30), column(30, 10, 40)), row(40, 10, 30));
    EXPECT_EQ(changed(before, f->PicMerge->image()), expected);
    EXPECT_TRUE(f->Line1->isHidden());
    // Picking the tool again starts a new polyline at the next press.
    f->curpoly = true;
    drag(*f, {{50, 5}, {55, 5}});
    EXPECT_EQ(changed(before, f->PicMerge->image()), unite(expected, row(5, 50, 55)));
}

TEST_F(Pen, PolylineContinuesFromTheWindowsLastPoint)
{
    frmImage* f = picture(60, 60);
    toolState().CurTool = tool::Pen;
    drag(*f, {{20, 20}, {25, 20}});
    toolState().CurTool = tool::Polyline;
    const QImage before = snapshot(*f);
    drag(*f, {{0, 0}, {25, 30}});
    // The polyline starts at (25, 20), where the pen stopped, because curpoly was not set. That
    // pixel already had the pen's colour when the snapshot was taken, so the changed column begins
    // at 21.
    EXPECT_EQ(changed(before, f->PicMerge->image()), column(25, 21, 30));
}

TEST_F(Pen, AfterAFreeFormCommitThePenDrawsWithTheNormalPen)
{
    // The lasso inverts pixels with a dotted pen on the same device context that the pen tool
    // draws with. The raster operation and pen style must therefore be put back, or later strokes
    // come out dotted or inverted.
    frmImage* f = picture(60, 60);
    settings_.color = orv::RGB(0, 0, 255);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {30, 5}, {30, 30}, {5, 30}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    toolState().CurTool = tool::Pen;
    drag(*f, {{40, 40}});              // commits the selection only
    ASSERT_TRUE(f->PicFreeSelect->isHidden());
    // A lasso gesture afterwards draws its lasso as usual ...
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{40, 5}, {55, 5}, {55, 20}});
    EXPECT_FALSE(f->PicFreeSelect->isHidden());
    toolState().CurTool = tool::Pen;
    drag(*f, {{2, 50}});
    // ... and the pen then draws solid and in its colour.
    drag(*f, {{2, 55}, {50, 55}});
    for (int x = 2; x <= 50; ++x)
        EXPECT_EQ(px(*f, x, 55), orv::RGB(0, 0, 255)) << x;
    EXPECT_EQ(f->PicMerge->dc().rop2(), orv::gdi::R2_COPYPEN);
    EXPECT_EQ(f->PicMerge->dc().pen().style, orv::gdi::PS_SOLID);
}
