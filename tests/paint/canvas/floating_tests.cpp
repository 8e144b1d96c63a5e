// Floating text, the drags of the floating selections with their followers,
// "Cut and drag" and the commits.

#include "canvas_fixture.h"

#include "units/units.h"

#include <QLabel>
#include <QTest>

using namespace zuvov;
using namespace zuvov::test;

using Floating = CanvasTest;

namespace {
// Places the text label directly, without using the text tool. Points, left and top are as seen in
// the view, so at 2:1 a 24 here stands for 12-point text on the picture.
void showText(frmImage& f, const QString& text, double points, QColor color, double left, double top)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    f.lbltext->setFont(font);
    QPalette pal = f.lbltext->palette();
    pal.setColor(QPalette::WindowText, color);
    f.lbltext->setPalette(pal);
    f.lbltext->setText(text);
    // Has to follow the font and the text, since the label's size is worked out from both.
    f.lbltext->adjustSize();
    geo::move(f.lbltext, left, top);
    f.lbltext->show();
}

// Bounding box of the pixels of one colour.
QRect boxOf(const QImage& img, QRgb c)
{
    // Starts null, and uniting a null rectangle with another gives the other. When no pixel
    // matches, the result stays empty, which callers assert against before reading its edges. The
    // match is exact, so blended edge pixels of a glyph would not count.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

TEST_F(Floating, TextAtTwoToOnePrintsAtImageScale)
{
    // Picked at 12 points, the label shows 24 at 2:1 from view (40, 20): the
    // picture gets 12-point text at (20, 10).
    frmImage* f = picture(120, 60, 16);
    // The letters are red on white, so boxOf() can find them in the picture afterwards.
    showText(*f, "HH", 24, Qt::red, 40, 20);
    const int states = f->history().count();
    // The press that finds floating text lays it down. It would otherwise draw at image pixel (50,
    // 50), half of the view position, which is why that pixel must stay white below.
    down(*f, 100, 100);
    EXPECT_TRUE(f->lbltext->isHidden());
    EXPECT_DOUBLE_EQ(f->PicMerge->dc().font().pointSizeF(), 12);
    EXPECT_EQ(px(*f, 50, 50), orv::RGB(255, 255, 255)); // no pen dot
    const QRect text = boxOf(f->PicMerge->image(), qRgb(255, 0, 0));
    ASSERT_FALSE(text.isEmpty());
    // View 40 halves to 20. Two more pixels allow for the blank space left of the first letter,
    // and the top has five for the gap between the line's top and its capitals.
    EXPECT_GE(text.left(), 20);
    EXPECT_LE(text.left(), 22);
    EXPECT_GE(text.top(), 10);
    EXPECT_LE(text.top(), 15);
    // 12 points is 16 pixels of font: capitals well below that.
    EXPECT_LE(text.height(), 14);
    EXPECT_GE(text.height(), 8);
    // Only the text's own pixels change (a transparent background).
    const QImage img = f->PicMerge->image();
    // Counts pixels that are neither paper nor text. Smoothed glyph edges would give pinks and
    // fail here too, so the text has to be laid down without antialiasing.
    int others = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            others += img.pixel(x, y) != qRgb(255, 255, 255) && img.pixel(x, y) != qRgb(255, 0, 0);
    EXPECT_EQ(others, 0);
    up(*f, 100, 100);
    // Counted after the release, so laying the text down and ending the press may record one undo
    // state together, not one each.
    EXPECT_EQ(f->history().count() - states, 1);
}

TEST_F(Floating, TextIsDraggedOnTheGrid)
{
    // Level 18 has a grid of 4 view pixels, and the label starts on it at (8, 8).
    frmImage* f = picture(100, 100, 18);
    showText(*f, "T", 32, Qt::black, 8, 8);
    pointAt(*f, 10, 10);
    // The handler gets no coordinates, so the pointer has to be placed before the call. The timer
    // tick is then called by hand, which keeps the test independent of the clock.
    floating(*f).lbltext_MouseDown();
    EXPECT_TRUE(f->Timer3->isActive());
    // Moves of 9 and 3 are both off the grid on purpose. With a step of 4, 9 may become 8 or 12,
    // and 3 may become 0 or 4, which gives the bounds below.
    pointAt(*f, 10 + 9, 10 + 3);
    floating(*f).Timer3_Timer();
    const double dx = geo::Left(f->lbltext) - 8, dy = geo::Top(f->lbltext) - 8;
    EXPECT_EQ(std::fmod(dx, 4), 0);
    EXPECT_EQ(std::fmod(dy, 4), 0);
    EXPECT_GE(dx, 8);
    EXPECT_LE(dx, 12);
    EXPECT_LE(std::abs(dy), 4);
    floating(*f).lbltext_MouseUp();
    EXPECT_FALSE(f->Timer3->isActive());
}

TEST_F(Floating, RectangleDragAtTwoToOne)
{
    // The view box (20, 30) of 20 x 20 is (10, 15) of 10 x 10 on the picture. The pointer goes 40
    // view pixels right, so the left edge becomes 60 / 2 = 30 while the top stays at 30 / 2 = 15.
    frmImage* f = picture(60, 60, 16);
    toolState().CurTool = tool::Select;
    drag(*f, {{20, 30}, {40, 50}});
    ASSERT_EQ(f->PicSelect->geometry(), QRect(20, 30, 20, 20));
    pointAt(*f, 20, 30);
    floating(*f).PicSelect_MouseDown();
    EXPECT_TRUE(f->Timer1->isActive());
    pointAt(*f, 60, 30);
    floating(*f).Timer1_Timer();
    floating(*f).PicSelect_MouseUp();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->SelectLeft, 30);
    EXPECT_EQ(f->SelectTop, 15);
    EXPECT_EQ(f->Selectwidth, 10);
}

TEST_F(Floating, DraggedSelectionsMoveInGridSteps)
{
    struct Case {
        int level;
        int step;
    };
    // At level 18 one picture pixel covers 4 view pixels, so the box moves in fours. Zoomed out at
    // level 14 a step is a single view pixel.
    for (const Case c : {Case{18, 4}, Case{14, 1}}) {
        frmImage* f = picture(80, 80, c.level);
        toolState().CurTool = tool::Select;
        drag(*f, {{0, 0}, {16, 16}});
        ASSERT_FALSE(f->PicSelect->isHidden());
        const double left = geo::Left(f->PicSelect);
        pointAt(*f, 4, 4);
        floating(*f).PicSelect_MouseDown();
        // Collects the distinct offsets from the start. Divisibility alone would pass for a box
        // that never moved, so the number of different offsets is checked as well.
        std::set<double> seen;
        for (int i = 0; i <= 12; ++i) {
            pointAt(*f, 4 + i, 4);
            floating(*f).Timer1_Timer();
            seen.insert(geo::Left(f->PicSelect) - left);
        }
        floating(*f).PicSelect_MouseUp();
        for (double d : seen)
            EXPECT_EQ(std::fmod(d, c.step), 0) << c.level << ": " << d;
        // Thirteen pointer positions, 0 to 12, can give 0, 4, 8 and 12 in steps of four, or
        // thirteen offsets in steps of one. One fewer is accepted, so the test does not fix where
        // rounding switches to the next step.
        EXPECT_GE(seen.size(), size_t(12 / c.step)) << c.level;
    }
}

TEST_F(Floating, CutAndDragLeavesOneWhiteHoleOnABlackPicture)
{
    frmImage* f = picture(40, 40, 15, orv::RGB(0, 0, 0));
    settings_.cut = true;
    toolState().CurTool = tool::Select;
    drag(*f, {{10, 10}, {20, 20}});
    pointAt(*f, 12, 12);
    floating(*f).PicSelect_MouseDown();
    // The hole is made by the press itself, before any move. It covers 10 to 19, with the right
    // and bottom edges left out, so pixel 20 stays black.
    EXPECT_EQ(px(*f, 10, 10), orv::RGB(255, 255, 255));
    EXPECT_EQ(px(*f, 19, 19), orv::RGB(255, 255, 255));
    EXPECT_EQ(px(*f, 20, 20), 0u);
    pointAt(*f, 22, 12);
    floating(*f).Timer1_Timer();
    floating(*f).PicSelect_MouseUp();
    // A second drag blanks nothing more.
    const QImage afterFirst = snapshot(*f);
    // The box now stands at 20 to 30, so the pointer picks it up at 22. Ten more pixels take its
    // left edge to 30.
    pointAt(*f, 22, 12);
    floating(*f).PicSelect_MouseDown();
    pointAt(*f, 32, 12);
    floating(*f).Timer1_Timer();
    floating(*f).PicSelect_MouseUp();
    EXPECT_TRUE(changed(afterFirst, f->PicMerge->image()).empty());
    EXPECT_EQ(f->SelectLeft, 30);
    // Committing lays the black block at its new place.
    toolState().CurTool = tool::Pen;
    // A press away from the box lays it down. The hole at (15, 15) has to stay white after that.
    down(*f, 1, 1, 1);
    up(*f, 1, 1, 1);
    EXPECT_EQ(px(*f, 30, 10), 0u);
    EXPECT_EQ(px(*f, 15, 15), orv::RGB(255, 255, 255));
}

TEST_F(Floating, CutHoleCoversTheWholeSelectionWhenZoomedOut)
{
    // Level 14 shows the picture at half size, so view 5 to 25 is image 10 to 50 and the selection
    // is 40 pixels wide. A hole measured in view pixels would end far short of image pixel 49.
    frmImage* f = picture(80, 80, 14, orv::RGB(0, 0, 0));
    settings_.cut = true;
    toolState().CurTool = tool::Select;
    drag(*f, {{5, 5}, {25, 25}});
    ASSERT_EQ(f->Selectwidth, 40);
    pointAt(*f, 6, 6);
    floating(*f).PicSelect_MouseDown();
    floating(*f).PicSelect_MouseUp();
    EXPECT_EQ(px(*f, 10, 10), orv::RGB(255, 255, 255));
    EXPECT_EQ(px(*f, 49, 49), orv::RGB(255, 255, 255));
    EXPECT_EQ(px(*f, 50, 50), 0u);
}

TEST_F(Floating, PastedRectangleLeavesNoHole)
{
    frmImage* f = picture(40, 40, 15, orv::RGB(0, 0, 0));
    settings_.cut = true;
    toolState().CurTool = tool::Select;
    drag(*f, {{10, 10}, {20, 20}});
    // Marks the selection as pasted. Its pixels did not come from the picture beneath it, so the
    // press must leave that picture whole even though cutting is on.
    toolState().SelPasted = true;
    const QImage before = snapshot(*f);
    pointAt(*f, 12, 12);
    floating(*f).PicSelect_MouseDown();
    floating(*f).PicSelect_MouseUp();
    EXPECT_TRUE(changed(before, f->PicMerge->image()).empty());
}

TEST_F(Floating, FreeFormCutLeavesABlackHoleAndCommitsAtItsNewPlace)
{
    frmImage* f = picture(60, 60, 15, orv::RGB(0, 0, 0));
    // Fills the pixels only. The back colour stays the black given to picture(), so the hole can
    // be told from the blue content.
    f->PicMerge->image().fill(qRgb(0, 0, 255));
    settings_.cut = true;
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    // Until the first drag the picture is untouched but for the outline.
    EXPECT_EQ(px(*f, 15, 15), orv::RGB(0, 0, 255));
    pointAt(*f, 15, 15);
    floating(*f).PicFreeSelect_MouseDown();
    EXPECT_TRUE(f->TimerFS->isActive());
    EXPECT_EQ(px(*f, 15, 15), 0u); // the hole, in the picture's back colour
    EXPECT_EQ(px(*f, 5, 5), orv::RGB(0, 0, 255)); // the outline is gone again
    // From 15 to 45 is 30 pixels at 1:1, so the box's left edge goes from 5 to 35.
    pointAt(*f, 45, 15);
    floating(*f).TimerFS_Timer();
    EXPECT_EQ(geo::Left(f->PicFreeSelect), 35);
    floating(*f).PicFreeSelect_MouseUp();
    EXPECT_FALSE(f->TimerFS->isActive());
    // Taken after the drag, so only the state recorded by the commit is counted.
    const int states = f->history().count();
    toolState().CurTool = tool::Line;
    down(*f, 1, 50);
    EXPECT_EQ(f->history().count() - states, 1);
    // Stays set from the press that commits until its release, so that one click does not also act
    // as the start of something new.
    EXPECT_TRUE(f->SkipLasso);
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
    EXPECT_EQ(px(*f, 45, 15), orv::RGB(0, 0, 255));
    EXPECT_EQ(px(*f, 15, 15), 0u);
    // The key around the lasso's inside is not laid down: the outline's
    // place keeps what was there.
    EXPECT_EQ(px(*f, 35, 5), orv::RGB(0, 0, 255));
    up(*f, 1, 50);
    EXPECT_FALSE(f->SkipLasso);
}

TEST_F(Floating, PastedFreeFormDragKeepsThePicture)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {20, 5}, {20, 20}, {5, 20}});
    toolState().FreePasted = true;
    const QImage before = snapshot(*f);
    pointAt(*f, 10, 10);
    floating(*f).PicFreeSelect_MouseDown();
    EXPECT_TRUE(changed(before, f->PicMerge->image()).empty());
    floating(*f).PicFreeSelect_MouseUp();
    // The backup picture is compared with the same snapshot, since a hole in it alone would not
    // show in PicMerge.
    EXPECT_TRUE(changed(before, f->Pic1BU->image()).empty());
}

TEST_F(Floating, MovesOverFloatingItemsReportTheirOwnPosition)
{
    frmImage* f = picture(100, 100, 16);
    toolState().CurTool = tool::Select;
    drag(*f, {{20, 20}, {60, 60}});
    // The position counts from the item's own corner, not the picture's. At 2:1, 9 and 5 are 4.5
    // and 2.5 and are cut to 4 and 2.
    floating(*f).SelectImage_MouseMove(9, 5);
    EXPECT_EQ(f->lblx->text(), "4");
    EXPECT_EQ(f->lbly->text(), "2");
    EXPECT_EQ(f->SelectImage->cursor().shape(), Qt::SizeAllCursor);
    // While it is dragged a free-form box reports points.
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{70, 70}, {90, 70}, {90, 90}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    floating(*f).PicFreeSelect_MouseMove(8, 8);
    EXPECT_EQ(f->lblx->text(), "4");
    pointAt(*f, 80, 80);
    floating(*f).PicFreeSelect_MouseDown();
    floating(*f).PicFreeSelect_MouseMove(8, 8);
    // At 15 twips a pixel, 8 pixels are 120 twips or 6 points, which 2:1 turns into 3, where the
    // same move gave 4 before the press.
    EXPECT_EQ(f->lblx->text(), QString::number(int(std::floor(8 * orv::units::twipsPerPixelX() / 20 / 2))));
    floating(*f).PicFreeSelect_MouseUp();
}

TEST_F(Floating, FollowersRunOnTheirTimers)
{
    frmImage* f = picture(60, 60);
    toolState().CurTool = tool::Select;
    drag(*f, {{10, 10}, {20, 20}});
    f->window()->show();
    // Real mouse events and running timers are used here, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->window()));
    pointAt(*f, 12, 12);
    QTest::mousePress(f->SelectImage, Qt::LeftButton, {}, QPoint(2, 2));
    pointAt(*f, 32, 17);
    // Runs the event loop so the timer can tick between the press and the release. The pointer has
    // moved by (20, 5), which takes the box from (10, 10) to (30, 15).
    QTest::qWait(80);
    QTest::mouseRelease(f->SelectImage, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f->SelectLeft, 30);
    EXPECT_EQ(f->SelectTop, 15);
}

TEST_F(Floating, CopySelectionTakesTheRoundedRectangle)
{
    frmImage* f = picture(30, 30);
    pattern(*f);
    // CopySelection() is given no window, so the one whose selection it should read is made active
    // first.
    main_.activate(f);
    f->SelectLeft = 2.5;   // rounds to 2
    f->SelectTop = 3.5;    // rounds to 4
    f->Selectwidth = 5;
    f->Selectheight = 6;
    CopySelection(f->PicMerge, f->SelHolder);
    EXPECT_EQ(f->SelHolder->image(), f->PicMerge->image().copy(2, 4, 5, 6));
    EXPECT_TRUE(f->SelHolder->hasPicture());
}

TEST_F(Floating, FreeFormCommittedUnmovedWhenZoomedOutLandsWhereItWasTaken)
{
    // At zoom-out levels the floating box stands at fractions of a view
    // pixel; laying it back must not shift or squeeze it by a pixel.
    for (int level : {13, 12, 9, 4}) {
        for (bool cut : {false, true}) {
            frmImage* f = picture(90, 90, level);
            pattern(*f);
            const QImage original = snapshot(*f);
            // Image pixels for each view pixel. Dividing an image position by it gives the view
            // position.
            const double k = 1 / f->factor;
            settings_.cut = cut;
            toolState().CurTool = tool::FreeSelect;
            // Image pixels (7, 7), (23, 9), (25, 31), (9, 28): the press
            // keeps its fraction, moves and the release fall on whole view
            // pixels, so they are reached through the nearest view pixel.
            down(*f, 7.5 / k, 7.5 / k);
            const std::vector<QPointF> rest = {{23, 9}, {25, 31}, {9, 28}};
            // Floor picks the view pixel that holds the image pixel. With k = 3, image x 23 goes
            // to view pixel 7, which covers image 21 to 23.
            for (const QPointF& p : rest)
                move(*f, std::floor(p.x() / k), std::floor(p.y() / k));
            up(*f, std::floor(9 / k), std::floor(28 / k));
            ASSERT_FALSE(f->PicFreeSelect->isHidden()) << level;
            toolState().CurTool = tool::Pointer;
            // Image pixel 80 is well clear of the lasso, which ends at 31, and the pointer tool
            // draws nothing of its own. Any difference left comes from laying the selection back.
            down(*f, 80 / k, 80 / k);
            up(*f, 80 / k, 80 / k);
            EXPECT_TRUE(changed(original, f->PicMerge->image()).empty()) << "level " << level << " cut " << cut;
        }
    }
}
