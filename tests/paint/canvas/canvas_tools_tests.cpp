// The shapes, the fill, the colour picker, the magnifier and the
// colour-shift brush, played with scripted mouse events.

#include "canvas_fixture.h"

#include "canvas/canvas_brush.h"
#include "canvas/canvas_fill.h"
#include "canvas/tool_pointers.h"

#include <QLabel>
#include <QScrollBar>

#include <cmath>

using namespace zuvov;
using namespace zuvov::test;

namespace {

constexpr orv::OleColor kWhite = orv::RGB(255, 255, 255);
constexpr orv::OleColor kBlack = orv::RGB(0, 0, 0);
constexpr orv::OleColor kRed = orv::RGB(255, 0, 0);

// Bounding box of the pixels that differ from `back`.
QRect drawnBox(frmImage& f, orv::OleColor back = kWhite)
{
    // A default rectangle is empty, and uniting it with a pixel gives just that pixel. If nothing
    // was drawn, the result stays empty.
    QRect r;
    const orv::gdi::Surface& s = f.PicMerge->surface();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != back)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Red is set after the base fixture's setup, so that setup cannot overwrite it. It makes drawn
// pixels differ from both the white background and the black walls used in these tests.
class Tools : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        settings_.color = kRed;
    }
    // The kinds used below are 0 for a square, 1 for a rectangle, 2 for a circle and 3 for an
    // oval. Settings not passed here, such as the widths, carry over from earlier in the test.
    void shape(int kind, bool filled = false)
    {
        toolState().CurTool = tool::Shapes;
        toolState().ShapeKind = kind;
        settings_.isFilled = filled;
    }
};

} // namespace

// ---- shapes ------------------------------------------------------------------

TEST_F(Tools, SquaresFollowTheHorizontalDragAndTheRubberBand)
{
    struct Case {
        int level;
        QPointF from, to;
        QRectF band;    // view pixels
        QRect drawn;    // image pixels
    };
    // The side is the horizontal distance alone: 30 in the first two cases, although the vertical
    // drags are 15 and 10. The vertical direction only decides whether the square grows up or
    // down. In the last case the anchor snaps from 21 to 20, the side is 41 - 20 = 21, and the far
    // corner 41 / 2 = 20.5 falls in pixel 20.
    const Case cases[] = {
        {15, {10, 10}, {40, 25}, {10, 10, 30, 30}, QRect(QPoint(10, 10), QPoint(40, 40))},
        // Grows up from the anchor, clipped at the picture's top.
        {15, {10, 10}, {40, 0}, {10, -20, 30, 30}, QRect(QPoint(10, 0), QPoint(40, 10))},
        // 2:1: anchor view (20, 20), image (10, 10) to (20.5, 20.5).
        {16, {21, 21}, {41, 41}, {20, 20, 21, 21}, QRect(QPoint(10, 10), QPoint(20, 20))},
    };
    for (const Case& c : cases) {
        frmImage* f = picture(60, 60, c.level);
        shape(0);
        down(*f, c.from.x(), c.from.y());
        move(*f, c.to.x(), c.to.y());
        EXPECT_FALSE(f->ShSquare->isHidden());
        EXPECT_EQ(QRectF(geo::Left(f->ShSquare), geo::Top(f->ShSquare), geo::Width(f->ShSquare),
                         geo::Height(f->ShSquare)),
                  c.band);
        up(*f, c.to.x(), c.to.y());
        EXPECT_TRUE(f->ShSquare->isHidden());
        EXPECT_EQ(drawnBox(*f), c.drawn) << c.level;
        EXPECT_EQ(px(*f, c.drawn.center().x(), c.drawn.center().y()), kWhite) << "outlined";
    }
    // The top edge of the clipped square is outside: row 0 has only the sides.
    frmImage* f = picture(60, 60);
    shape(0);
    drag(*f, {{10, 10}, {40, 0}});
    // The square spans y from -20 to 10, so its top edge is cut off rather than pulled down to row
    // 0. Row 10, the anchor's row, carries the bottom edge.
    EXPECT_EQ(px(*f, 25, 0), kWhite);
    EXPECT_EQ(px(*f, 25, 10), kRed);
    EXPECT_EQ(px(*f, 10, 0), kRed);
}

TEST_F(Tools, RectangleClickIsADotAndCircleRadiusComesFromTheRelease)
{
    frmImage* f = picture(60, 60);
    shape(1);
    drag(*f, {{5, 5}});
    EXPECT_EQ(drawnBox(*f), QRect(5, 5, 1, 1));

    f = picture(120, 120);
    shape(2);
    down(*f, 50, 50);
    move(*f, 53, 54);
    EXPECT_FALSE(f->Line1->isHidden());
    EXPECT_EQ(f->Line1->X1(), 50);
    EXPECT_EQ(f->Line1->X2(), 53);
    up(*f, 53, 54);
    EXPECT_TRUE(f->Line1->isHidden());
    // The radius is the distance from press to release: 3 across and 4 down give 5, so the box
    // runs from 45 to 55 around the centre at 50.
    EXPECT_EQ(drawnBox(*f), QRect(QPoint(45, 45), QPoint(55, 55)));
}

TEST_F(Tools, OvalOutlineTakesTheOutlineWidthAndThePenWidthComesBack)
{
    frmImage* f = picture(80, 60);
    // The two widths differ on purpose, so the checks can tell whether the oval was drawn with the
    // outline width and whether the pen width was restored afterwards.
    settings_.outline = 4;
    settings_.thickness = 3;
    shape(3);
    drag(*f, {{10, 10}, {30, 20}, {60, 50}});
    EXPECT_EQ(f->PicMerge->dc().pen().width, 3);
    EXPECT_EQ(f->PicMerge->dc().brush().style, orv::gdi::BS_HOLLOW);
    EXPECT_EQ(f->PicMerge->dc().pen().color, kRed) << "the fore colour stays after an oval";
    // Across the middle row the left edge is 4 pixels wide, the inside open.
    int run = 0;
    for (int x = 0; x < 80 && run >= 0; ++x) {
        if (px(*f, x, 30) == kRed)
            ++run;
        else if (run > 0)
            break;
    }
    EXPECT_EQ(run, 4);
    EXPECT_EQ(px(*f, 35, 30), kWhite);
    // Dragged up and left, the same box.
    frmImage* g = picture(80, 60);
    shape(3);
    drag(*g, {{60, 50}, {10, 10}});
    EXPECT_EQ(drawnBox(*g), drawnBox(*f));
}

TEST_F(Tools, AFilledCircleLeavesTheNextOutlinedOneHollow)
{
    frmImage* f = picture(120, 60);
    shape(2, true);
    drag(*f, {{30, 30}, {40, 30}});
    EXPECT_EQ(px(*f, 30, 30), kRed);
    EXPECT_EQ(px(*f, 35, 33), kRed);
    // The filled circle needs a solid brush for a moment. Had it stayed selected, the next circle
    // would be filled too, and its centre at (90, 30) would not be white.
    EXPECT_EQ(f->PicMerge->dc().brush().style, orv::gdi::BS_HOLLOW);
    shape(2, false);
    drag(*f, {{90, 30}, {100, 30}});
    EXPECT_EQ(px(*f, 90, 30), kWhite);
    EXPECT_EQ(px(*f, 100, 30), kRed);
    // Filled squares and rectangles are solid too.
    shape(1, true);
    drag(*f, {{2, 2}, {8, 8}});
    EXPECT_EQ(px(*f, 5, 5), kRed);
}

// ---- fill ----------------------------------------------------------------------

TEST_F(Tools, FillSeedsAtTheBucketsTip)
{
    struct Case {
        int level;
        QPoint seed;
    };
    for (const Case c : {Case{15, {86, 66}}, Case{18, {21, 16}}}) {
        frmImage* f = picture(120, 100, c.level);
        // A white pixel walled in black: only it can fill.
        orv::gdi::DC& dc = f->PicMerge->dc();
        // This paints a black 3 by 3 block around the expected seed, and the next line turns its
        // centre white again.
        dc.Line(c.seed.x() - 1, c.seed.y() - 1, c.seed.x() + 1, c.seed.y() + 1, kBlack, orv::gdi::LineKind::BoxFilled);
        f->PicMerge->surface().setPixel(c.seed.x(), c.seed.y(), kWhite);
        toolState().CurTool = tool::Fill;
        const QImage before = snapshot(*f);
        const int states = f->history().count();
        drag(*f, {{100, 50}});
        // The seed lies 14 view pixels left of the press and 16 below it: (86, 66) at 1:1, and 86
        // / 4 = 21 by 66 / 4 = 16 at 4:1. A seed one pixel off would land on the wall and change
        // other pixels.
        EXPECT_EQ(changed(before, f->PicMerge->image()), (PixelSet{{c.seed.x(), c.seed.y()}})) << c.level;
        EXPECT_EQ(px(*f, c.seed.x(), c.seed.y()), kRed);
        EXPECT_EQ(f->history().count() - states, 1);
        EXPECT_EQ(f->PicMerge->dc().brush().style, orv::gdi::BS_HOLLOW);
    }
}

TEST_F(Tools, FillNeverLeaksThroughADiagonalWallAndSkipsItsOwnColour)
{
    frmImage* f = picture(40, 40);
    for (int i = 0; i < 40; ++i)
        f->PicMerge->surface().setPixel(i, i, kBlack);
    toolState().CurTool = tool::Fill;
    // The press itself is above the picture, at y = -11. What counts is whether the seed lies
    // inside.
    drag(*f, {{30 + 14, 5 - 16}}); // seed (30, 5), above the wall
    EXPECT_EQ(px(*f, 39, 0), kRed);
    // (1, 0) and (0, 1) touch only at a corner, with wall pixels (0, 0) and (1, 1) on the other
    // diagonal. A fill that spread diagonally would pass between them.
    EXPECT_EQ(px(*f, 1, 0), kRed);
    EXPECT_EQ(px(*f, 0, 1), kWhite);
    EXPECT_EQ(px(*f, 5, 30), kWhite);
    // Again on the filled area: nothing changes, the release still pushes.
    const QImage before = snapshot(*f);
    const int states = f->history().count();
    drag(*f, {{30 + 14, 5 - 16}});
    EXPECT_TRUE(changed(before, f->PicMerge->image()).empty());
    EXPECT_EQ(f->history().count() - states, 1);
    // The lasso mask's fill paints black.
    EXPECT_TRUE(FillMaskBlack(*f->PicMerge, kWhite, 0, 5, 30));
    EXPECT_EQ(px(*f, 0, 39), kBlack);
    // A seed outside the 40-pixel-wide picture is refused with false, whereas a successful fill
    // returns true.
    EXPECT_FALSE(FillMaskBlack(*f->PicMerge, kWhite, 0, 500, 30));
}

// ---- colour picker ---------------------------------------------------------------

TEST_F(Tools, PickerSamplesAtTheDroppersTipAndTakesItAtTheRelease)
{
    frmImage* f = picture(60, 60, 16);
    pattern(*f);
    toolState().CurTool = tool::Picker;
    // The dropper's tip is 16 view pixels left of the pointer and 14 below it. At 2:1 the pointer
    // at (40, 20) therefore samples ((40 - 16) / 2, (20 + 14) / 2) = (12, 17).
    const orv::OleColor sample = px(*f, 12, 17);
    move(*f, 40, 20, 0);
    EXPECT_EQ(main_.preview, sample);
    EXPECT_EQ(main_.colorLabel, sample);
    // Outside the picture the preview keeps its colour.
    move(*f, 400, 20, 0);
    // The sample point would be at image x = (400 - 16) / 2 = 192, far past the 60-pixel width, so
    // the last valid colour is kept.
    EXPECT_EQ(main_.preview, sample);
    // Press and release elsewhere without a move: the last sample is taken.
    const int states = f->history().count();
    down(*f, 100, 100);
    up(*f, 100, 100);
    // The press and release do not sample by themselves; they take what the last move sampled. A
    // test or caller that skips the move gets the older colour.
    EXPECT_EQ(main_.current, sample);
    EXPECT_EQ(f->curdrawcolor, sample);
    EXPECT_EQ(main_.rgbBoxes, sample);
    EXPECT_EQ(main_.colorLabel, sample);
    EXPECT_EQ(main_.collected, 1);
    EXPECT_EQ(f->history().count(), states);
    // Locked colours are not collected.
    toolState().LockColors = true;
    move(*f, 50, 30, 0);
    down(*f, 50, 30);
    up(*f, 50, 30);
    // The colour is still taken while colours are locked, here from ((50 - 16) / 2, (30 + 14) / 2)
    // = (17, 22). Only the collecting is held back.
    EXPECT_EQ(main_.current, px(*f, 17, 22));
    EXPECT_EQ(main_.collected, 1);
}

// ---- magnifier -------------------------------------------------------------------

TEST_F(Tools, MagnifierKeepsThePressedSpotAndWalksEveryLevel)
{
    frmImage* f = picture(100, 100);
    toolState().CurTool = tool::Magnifier;
    down(*f, 0, 0);
    EXPECT_DOUBLE_EQ(toolState().ScrollRatioV, 101);
    EXPECT_DOUBLE_EQ(toolState().ScrollRatioH, 101);
    EXPECT_EQ(f->factorlevel, 16);
    EXPECT_EQ(f->VS->value(), 0);
    EXPECT_EQ(f->HS->value(), 0);
    up(*f, 0, 0);
    // Adds up the marked entries of both zoom menus, 16 in each. Old marks must be cleared at
    // every zoom step, or the sum would grow.
    auto marks = [] {
        int n = 0;
        for (int k = 0; k < 16; ++k)
            n += zoomMenus().zoomIn[k] + zoomMenus().zoomOut[k];
        return n;
    };
    // The first press already went from 15 to 16, so the loop starts at 17. Its last pass asks for
    // 31 and must stay at 30.
    for (int level = 17; level <= 31; ++level) {
        down(*f, 10, 10);
        up(*f, 10, 10);
        EXPECT_EQ(f->factorlevel, std::min(level, 30));
        EXPECT_EQ(marks(), 1);
    }
    for (int level = 29; level >= -1; --level) {
        down(*f, 10, 10, 2);
        up(*f, 10, 10, 2);
        EXPECT_EQ(f->factorlevel, std::max(level, 0));
        // Level 15 is 1:1, which appears in both menus and so gives two marks. Button 2 zooms out,
        // and the last pass asks for -1 and must stay at 0.
        EXPECT_EQ(marks(), level == 15 ? 2 : 1);
    }
    EXPECT_DOUBLE_EQ(f->factor, 1.0 / 16);
}

TEST_F(Tools, MagnifierZoomsFloatingItemsWithoutCommittingThem)
{
    frmImage* f = picture(100, 100);
    pattern(*f);
    toolState().CurTool = tool::Select;
    drag(*f, {{10, 10}, {30, 20}});
    ASSERT_FALSE(f->PicSelect->isHidden());
    const int states = f->history().count();
    toolState().CurTool = tool::Magnifier;
    drag(*f, {{50, 50}});
    EXPECT_FALSE(f->PicSelect->isHidden());
    // Going from 1:1 to 2:1 doubles the box's view geometry: left 10 becomes 20 and width 20
    // becomes 40. The picture and its undo history are untouched.
    EXPECT_DOUBLE_EQ(geo::Left(f->PicSelect), 20);
    EXPECT_DOUBLE_EQ(geo::Width(f->PicSelect), 40);
    EXPECT_EQ(f->history().count(), states);

    // Floating text chosen at 12 points at (20, 10) is shown twice as big and
    // commits at its chosen size where it was shown.
    frmImage* g = picture(120, 60);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    g->lbltext->setFont(font);
    QPalette pal = g->lbltext->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    g->lbltext->setPalette(pal);
    g->lbltext->setText("HH");
    g->lbltext->adjustSize();
    geo::move(g->lbltext, 20, 10);
    g->lbltext->show();
    // The magnifier is still the current tool, so this click zooms to 2:1. The label's font and
    // position double with it, from 12 to 24 points and from 20 to 40.
    drag(*g, {{5, 5}});
    EXPECT_FALSE(g->lbltext->isHidden());
    EXPECT_DOUBLE_EQ(g->lbltext->font().pointSizeF(), 24);
    EXPECT_DOUBLE_EQ(geo::Left(g->lbltext), 40);
    toolState().CurTool = tool::Pen;
    // The pen's press commits the text. The shown 24 points must be scaled back to 12, or the text
    // would be drawn at twice its size in the picture.
    drag(*g, {{1, 1}});
    EXPECT_DOUBLE_EQ(g->PicMerge->dc().font().pointSizeF(), 12);
    QRect text;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (px(*g, x, y) == kRed)
                text |= QRect(x, y, 1, 1);
    ASSERT_FALSE(text.isEmpty());
    // The glyph does not fill its label to the edge: a small gap is allowed on the left and a
    // larger one above, where the line's height exceeds that of the capital letters.
    EXPECT_GE(text.left(), 20);
    EXPECT_LE(text.left(), 22);
    EXPECT_GE(text.top(), 10);
    EXPECT_LE(text.top(), 15);
}

// ---- colour-shift brush -------------------------------------------------------------

namespace {
// Reads the red channel alone, which speaks for all three where a grey picture is brightened
// evenly. A negative result means the pixel became darker.
int gainAt(frmImage& f, const QImage& before, int x, int y)
{
    return qRed(f.PicMerge->image().pixel(x, y)) - qRed(before.pixel(x, y));
}
} // namespace

TEST_F(Tools, BrushRingsShiftByStepsMinusTheirRing)
{
    struct Gain {
        int dx, dy, gain;
    };
    struct Case {
        int radius, steps;
        std::vector<Gain> gains;
    };
    // A pixel takes the first ring that reaches it, and ring k gains steps - k. The listed radii
    // fit k * 5 / 10 with halves rounded to even: 0.5 gives 0, 1.5 and 2.5 give 2. So (2, 0) is
    // first reached by ring 3 and gains 10 - 3 = 7, while (3, 0) waits for ring 6 and gains 4.
    const Case cases[] = {
        {10, 10, {{0, 0, 9}, {1, 0, 9}, {0, -1, 9}, {1, 1, 8}, {2, 0, 8}, {9, 0, 1}, {10, 0, 0}, {7, 7, 0}}},
        // Ring radii 0, 1, 2, 2, 2, 3, 4, 4, 4, 5.
        {5, 10, {{0, 0, 9}, {1, 0, 8}, {0, 1, 8}, {1, 1, 7}, {2, 0, 7}, {3, 0, 4}, {4, 0, 3}, {5, 0, 0}}},
    };
    for (const Case& c : cases) {
        frmImage* f = picture(60, 60, 15, orv::RGB(100, 100, 100));
        toolState().CurTool = tool::ColorShift;
        settings_.mode = 0;
        settings_.intensity = 1;
        settings_.radius = c.radius;
        settings_.steps = c.steps;
        const QImage before = snapshot(*f);
        drag(*f, {{30, 30}});
        for (const Gain& g : c.gains)
            EXPECT_EQ(gainAt(*f, before, 30 + g.dx, 30 + g.dy), g.gain)
                << "R " << c.radius << " at (" << g.dx << ", " << g.dy << ")";
    }
    // Radius 1: only the centre and its four neighbours.
    frmImage* f = picture(20, 20, 15, orv::RGB(100, 100, 100));
    toolState().CurTool = tool::ColorShift;
    settings_.radius = 1;
    const QImage before = snapshot(*f);
    drag(*f, {{10, 10}});
    // Mode, intensity and steps carry over from the last case above. The diagonal neighbours are
    // about 1.41 away, beyond radius 1, so the stamp is a plus sign and not a 3 by 3 block.
    EXPECT_EQ(changed(before, f->PicMerge->image()), (PixelSet{{10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}}));
}

TEST_F(Tools, BrushModesDeltasAndEdges)
{
    // Mode 5 scales the intensity by each colour channel: 10 * 255 / 255 = 10, 0 for green, and 10
    // * 128 / 255, about 5, for blue. Mode 3 raises green by the full intensity and lowers red by
    // 1.
    EXPECT_EQ(brushDeltas(5, 10, 255, 0, 128).red, 10);
    EXPECT_EQ(brushDeltas(5, 10, 255, 0, 128).green, 0);
    EXPECT_EQ(brushDeltas(5, 10, 255, 0, 128).blue, 5);
    EXPECT_EQ(brushDeltas(1, 3, 0, 0, 0).green, -3);
    EXPECT_EQ(brushDeltas(3, 4, 0, 0, 0).red, -1);
    EXPECT_EQ(brushDeltas(3, 4, 0, 0, 0).green, 4);

    // Red, I 10, S 10 on mid grey.
    frmImage* f = picture(40, 40, 15, orv::RGB(128, 128, 128));
    toolState().CurTool = tool::ColorShift;
    settings_.mode = 2;
    settings_.intensity = 10;
    settings_.radius = 5;
    drag(*f, {{20, 20}});
    // The centre belongs to the first ring, whose weight is 10 - 1 = 9. Red gains 10 * 9 and
    // reaches 218; green and blue each lose 1 * 9 and end at 119.
    EXPECT_EQ(px(*f, 20, 20), orv::RGB(218, 119, 119));

    // At 2:1 a press at view (41, 9.5) centres on image (20, 4).
    frmImage* g = picture(40, 40, 16, orv::RGB(100, 100, 100));
    settings_.mode = 0;
    settings_.intensity = 1;
    settings_.radius = 3;
    const QImage before = snapshot(*g);
    drag(*g, {{41, 9.5}});
    EXPECT_EQ(gainAt(*g, before, 20, 4), 9);
    // With radius 3 the first ring covers the centre alone, so a full gain of 9 marks the exact
    // centre. It shows that 41 / 2 = 20.5 and 9.5 / 2 = 4.75 are cut down, not rounded.
    EXPECT_LT(gainAt(*g, before, 21, 4), 9);

    // Darken on black and Brighten on white change nothing; at a corner only
    // the part inside the picture changes.
    for (auto [mode, back] : {std::pair{1, kBlack}, std::pair{0, kWhite}}) {
        frmImage* h = picture(30, 30, 15, back);
        settings_.mode = mode;
        settings_.radius = 10;
        const QImage b = snapshot(*h);
        drag(*h, {{0, 0}, {29, 29}});
        // Channels must stop at 0 and 255. Without that limit, darkening black or brightening
        // white would wrap around and show up as changed pixels.
        EXPECT_TRUE(changed(b, h->PicMerge->image()).empty()) << mode;
    }
    frmImage* corner = picture(30, 30, 15, orv::RGB(100, 100, 100));
    settings_.mode = 0;
    settings_.radius = 10;
    const QImage b = snapshot(*corner);
    drag(*corner, {{0, 0}});
    EXPECT_EQ(gainAt(*corner, b, 0, 0), 9);
    // (15, 15) is about 21 pixels from the corner, well beyond radius 10, while the centre of the
    // clipped stamp still gets its full gain.
    EXPECT_EQ(gainAt(*corner, b, 15, 15), 0);
}

TEST_F(Tools, ABrushStrokeIsOneUndoStateAndStampsAtEveryMove)
{
    frmImage* f = picture(100, 40, 15, orv::RGB(100, 100, 100));
    toolState().CurTool = tool::ColorShift;
    settings_.radius = 2;
    const int states = f->history().count();
    const QImage before = snapshot(*f);
    drag(*f, {{10, 20}, {30, 20}, {50, 20}, {50, 20}});
    EXPECT_EQ(f->history().count() - states, 1);
    EXPECT_EQ(gainAt(*f, before, 10, 20), 9);
    EXPECT_EQ(gainAt(*f, before, 30, 20), 9);
    // The path has two moves to the same point, so 9 is added twice. The release adds no stamp of
    // its own, or the gain would be 27.
    EXPECT_EQ(gainAt(*f, before, 50, 20), 18) << "overlapping stamps add up";
    // Stamps are placed at the reported positions without filling the way between them, so the
    // midpoint of a 20-pixel move stays untouched with radius 2.
    EXPECT_EQ(gainAt(*f, before, 20, 20), 0);
}

// ---- pointers -------------------------------------------------------------------------

TEST_F(Tools, OneClickToolsShowTheirPointers)
{
    struct Case {
        int tool;
        QImage picture;
        QPoint tip;
    };
    // The tips are pixels within the 32 by 32 pictures, while every hot spot is the centre (16,
    // 16). The picker makes up for the difference when it samples: (0 - 16, 30 - 16) is its offset
    // of 16 left and 14 down.
    const Case cases[] = {{tool::Fill, FillPic(), {2, 31}}, {tool::Picker, EyePic(), {0, 30}},
                          {tool::Magnifier, MagPic(), {16, 16}}};
    frmImage* f = picture(30, 30);
    for (const Case& c : cases) {
        EXPECT_EQ(c.picture.size(), QSize(32, 32));
        // The tip must be a visible pixel, otherwise the pointer would act at a spot where nothing
        // is drawn.
        EXPECT_GT(qAlpha(c.picture.pixel(c.tip)), 0) << c.tool;
        toolState().CurTool = c.tool;
        move(*f, 5, 5, 0);
        const QCursor cursor = f->Image1->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.tool;
        EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16)) << c.tool;
        // A trip through a pixmap can change the image format, so both sides are converted to one
        // format before their pixels are compared.
        EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  c.picture.convertToFormat(QImage::Format_ARGB32))
            << c.tool;
    }
    toolState().CurTool = tool::Shapes;
    move(*f, 5, 5, 0);
    // Switching to a tool without its own picture must drop the bitmap cursor at the next hover,
    // not keep the previous tool's pointer.
    EXPECT_EQ(f->Image1->cursor().shape(), Qt::ArrowCursor);
}
