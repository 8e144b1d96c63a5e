/*
 * Checks the zoom level table, the zoom menu marks and how an image window follows a change of
 * level. Each window keeps its own level and factor, while the menu marks are shared between
 * windows. Tests that start away from actual size set factorlevel before SetZoomFactor or ZoomStep
 * uses it. AdjustAfterZoom is also called directly, with its ratio placed in the shared tool
 * state.
 */
#include "window_fixture.h"

#include "document/zoom.h"

#include <QCoreApplication>

#include <cmath>

using namespace zuvov;
using namespace zuvov::test;

// Below 15 the factor is 1 / (16 - level), so 13 gives 1/3; from 15 up it is level - 14, so 30
// gives 16. Levels outside 0 to 30 take the factor of the nearer end.
TEST(ZoomModel, LevelsAndFactors)
{
    EXPECT_EQ(factorOfLevel(0), 1.0 / 16);
    EXPECT_EQ(factorOfLevel(1), 1.0 / 15);
    EXPECT_EQ(factorOfLevel(13), 1.0 / 3);
    EXPECT_EQ(factorOfLevel(14), 0.5);
    EXPECT_EQ(factorOfLevel(15), 1.0);
    EXPECT_EQ(factorOfLevel(16), 2.0);
    EXPECT_EQ(factorOfLevel(30), 16.0);
    EXPECT_EQ(factorOfLevel(-4), 1.0 / 16);
    EXPECT_EQ(factorOfLevel(99), 16.0);
}

// Level 15 marks index 0 in both menus. Above it the mark is zoomIn[level - 15], below it
// zoomOut[15 - level], so 12 marks zoomOut[3]. The count shows that each show clears the earlier
// mark.
TEST(ZoomModel, MenuMarks)
{
    ZoomMenus m;
    int changes = 0;
    QObject::connect(&m, &ZoomMenus::changed, [&] { ++changes; });
    auto count = [&] {
        int n = 0;
        for (bool b : m.zoomIn)
            n += b;
        for (bool b : m.zoomOut)
            n += b;
        return n;
    };
    m.show(15);
    EXPECT_TRUE(m.zoomIn[0]);
    EXPECT_TRUE(m.zoomOut[0]);
    EXPECT_FALSE(m.actualEnabled);
    EXPECT_EQ(count(), 2);
    m.show(0);
    EXPECT_TRUE(m.zoomOut[15]);
    EXPECT_TRUE(m.actualEnabled);
    EXPECT_EQ(count(), 1);
    m.show(30);
    EXPECT_TRUE(m.zoomIn[15]);
    EXPECT_EQ(count(), 1);
    m.show(12);
    EXPECT_TRUE(m.zoomOut[3]);
    EXPECT_EQ(changes, 4);
}

using Zoom = WindowTest;

TEST_F(Zoom, StepScalesViewAndSelection)
{
    frmImage* form = openPicture(100, 50);
    restore(*form, 6750, 5070);
    // The factor goes from 1 to 2, so the selection's position doubles along with its size. The
    // shape and image that go with it keep origin 0, 0 and only grow.
    geo::place(form->PicSelect, 10, 20, 30, 40);
    ZoomStep(*form, true);
    EXPECT_EQ(form->factorlevel, 16);
    EXPECT_EQ(form->factor, 2);
    EXPECT_TRUE(zoomMenus().zoomIn[1]);
    EXPECT_EQ(geo::Width(form->Image1), 200);
    EXPECT_EQ(geo::Height(form->PicBG), 100);
    EXPECT_EQ(geo::Left(form->PicSelect), 20);
    EXPECT_EQ(geo::Top(form->PicSelect), 40);
    EXPECT_EQ(geo::Width(form->PicSelect), 60);
    EXPECT_EQ(geo::Height(form->PicSelect), 80);
    EXPECT_EQ(form->PicSelectShape->geometry(), QRect(0, 0, 60, 80));
    EXPECT_EQ(form->SelectImage->geometry(), QRect(0, 0, 60, 80));
}

TEST_F(Zoom, FromHalfBackToExactlyOne)
{
    frmImage* form = openPicture(100, 50);
    form->factorlevel = 14;
    SetZoomFactor(*form);
    ZoomStep(*form, true);
    EXPECT_EQ(form->factor, 1.0);
    EXPECT_FALSE(zoomMenus().actualEnabled);
}

TEST_F(Zoom, StepsBeyondTheEndsChangeNothing)
{
    frmImage* form = openPicture(100, 50);
    geo::place(form->PicSelect, 10, 20, 30, 40);
    for (int level : {0, 30}) {
        form->factorlevel = level;
        SetZoomFactor(*form);
        // The view is sized by hand to match the level, so an unwanted rescale would show up. The
        // step then goes outwards: in at level 30, out at level 0.
        geo::resize(form->Image1, 100 * form->factor, 50 * form->factor);
        const double w = geo::Width(form->Image1);
        ZoomStep(*form, level == 30);
        EXPECT_EQ(form->factorlevel, level);
        EXPECT_EQ(geo::Width(form->Image1), w);
        EXPECT_EQ(geo::Left(form->PicSelect), 10);
    }
}

TEST_F(Zoom, ThirdKeepsItsFraction)
{
    frmImage* form = openPicture(100, 50);
    form->factorlevel = 14;
    SetZoomFactor(*form);
    ZoomStep(*form, false);
    EXPECT_EQ(form->factorlevel, 13);
    // The geo geometry keeps 33.33, while the widget's own width holds whole pixels and gives 33.
    EXPECT_FLOAT_EQ(geo::Width(form->Image1), 100.0f / 3);
    EXPECT_EQ(form->Image1->width(), 33);
}

TEST_F(Zoom, TinyPictureAtOneSixteenthNeverDividesByZero)
{
    frmImage* form = openPicture(4, 4);
    geo::place(form->PicSelect, 1, 1, 2, 2);
    // Fifteen steps lead from level 15 to 0, where 4 / 16 is a quarter pixel and the widget width
    // becomes 0. Zooming in again must not divide by that width.
    for (int i = 0; i < 15; ++i)
        ZoomStep(*form, false);
    EXPECT_EQ(form->factorlevel, 0);
    EXPECT_EQ(form->Image1->width(), 0);
    ZoomStep(*form, true);
    ZoomStep(*form, true);
    EXPECT_EQ(form->factorlevel, 2);
    for (double v : {geo::Left(form->PicSelect), geo::Width(form->PicSelect), geo::Left(form->PicBG)})
        EXPECT_TRUE(std::isfinite(v));
    toolState().ZoomRatio = 0.0 / 0.0;
    AdjustAfterZoom(*form);
    EXPECT_TRUE(std::isfinite(geo::Width(form->PicSelect)));
}

TEST_F(Zoom, AdjustAfterZoomPullsTheViewBack)
{
    frmImage* form = openPicture(1000, 800);
    restore(*form, 400 * 15 + 120, 300 * 15 + 420);
    // Scrolled to the right, then the view shrinks to 600 wide: it would end
    // short of the frame's right edge.
    form->HS->setValue(500);
    ASSERT_EQ(geo::Left(form->PicBG), -500);
    geo::resize(form->PicBG, 600, 480);
    toolState().ZoomRatio = 0.6;
    geo::place(form->PicSelect, 10, 10, 100, 100);
    // The frame is 400 wide, so a 600 wide view may start no further left than 400 - 600 = -200.
    AdjustAfterZoom(*form);
    EXPECT_EQ(geo::Left(form->PicBG), -200);
    EXPECT_EQ(form->HS->value(), 200);
    EXPECT_EQ(geo::Width(form->PicSelect), 60);

    // Narrower than the frame: left 0, then Picsize centres it.
    geo::resize(form->PicBG, 300, 200);
    AdjustAfterZoom(*form);
    EXPECT_EQ(geo::Left(form->PicBG), 0);
    form->Picsize();
    EXPECT_EQ(geo::Left(form->PicBG), 50);

    // Ending exactly at the edge is left alone.
    geo::resize(form->PicBG, 1000, 800);
    form->Picsize();
    form->HS->setValue(form->HS->maximum());
    const double left = geo::Left(form->PicBG);
    // This width puts the right edge at left + (400 - left) = 400, the boundary where no pull is
    // due.
    geo::resize(form->PicBG, 400 - left, 800);
    AdjustAfterZoom(*form);
    EXPECT_EQ(geo::Left(form->PicBG), left);
}

TEST_F(Zoom, ActivationShowsTheWindowsLevel)
{
    frmImage* a = openPicture(10, 10);
    frmImage* b = openPicture(10, 10);
    a->factorlevel = 20;
    b->factorlevel = 5;
    main_.activate(a);
    EXPECT_TRUE(zoomMenus().zoomIn[5]);
    main_.activate(b);
    EXPECT_TRUE(zoomMenus().zoomOut[10]);
    EXPECT_FALSE(zoomMenus().zoomIn[5]);
}

TEST_F(Zoom, SixteenToOnePaintsOnlyTheWindow)
{
    frmImage* form = openPicture(4000, 3000);
    restore(*form, 400 * 15 + 120, 300 * 15 + 420);
    form->factorlevel = 29;
    SetZoomFactor(*form);
    ZoomStep(*form, true);
    ASSERT_EQ(form->factor, 16);
    EXPECT_EQ(geo::Width(form->PicBG), 64000);
    EXPECT_EQ(form->HS->maximum(), 64000 - 383);
    form->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    form->setHSValue(30000);
    form->setVSValue(20000);
    form->repaint();
    EXPECT_GT(form->Image1->largestPaintBuffer(), 0);
    // The whole scaled picture would be 64000 x 48000 pixels; a bound of 120000 shows that only
    // the visible part is buffered.
    EXPECT_LE(form->Image1->largestPaintBuffer(), 400 * 300);
    // The view shows the picture pixel under the frame's corner.
    EXPECT_EQ(form->Image1->sourcePixel(30000, 20000), QPoint(30000 / 16, 20000 / 16));
}
