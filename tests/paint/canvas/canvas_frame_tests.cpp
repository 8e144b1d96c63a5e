// The frame around every tool: coordinates, the colours of a press, which
// gestures push undo states, pointer shapes and automatic scrolling.

#include "canvas_fixture.h"

#include <QScrollBar>
#include <QTest>

using namespace zuvov;
using namespace zuvov::test;

// Red is the low byte of an OleColor, so adding 4 changes red alone as long as it is at most 0xFB.
// Above that the sum would carry into green, and 4 is subtracted instead.
TEST(PressDrawColor, DiffersFromTheBackColourOnlyWhenEqual)
{
    struct Case {
        orv::OleColor current, back, expected;
    };
    // In the last two rows the system colour resolves to white. As the back colour it differs from
    // 0xFFFFFF as a number, so that white is returned unchanged although both look the same.
    const Case cases[] = {
        {0x000000, 0x000000, 0x000004},           // black on black
        {0x123456, 0x123456, 0x12345A},
        {0x0000FB, 0x0000FB, 0x0000FF},           // the last red that does not carry
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFB},           // white: red would carry, step down
        {0x0000FF, 0x000000, 0x0000FF},           // different: the current colour as it is
        {0x80000009u, 0x80000009u, 0xFFFFFB},     // a system colour: its real colour's neighbour
        {0xFFFFFF, 0x80000009u, 0xFFFFFF},        // compared as numbers, not as drawn
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressDrawColor(c.current, c.back), c.expected) << std::hex << c.current << " on " << c.back;
}

using Frame = CanvasTest;

TEST_F(Frame, PressKeepsTheFractionMovesAndReleasesTruncate)
{
    // 157 twips at 15 twips per pixel is view x 10.4666...; at 1:4 that is
    // image x 41 on the press and 40 on a move or release.
    frmImage* f = picture(100, 20, 12);
    ASSERT_DOUBLE_EQ(f->factor, 0.25);
    // The press divides the fractional position, 10.4666 / 0.25 = 41.87, and then truncates to 41.
    // A move drops the fraction first, so 10 / 0.25 gives 40.
    const double x = 157.0 / 15;
    down(*f, x, 0);
    EXPECT_EQ(f->sx, 41);
    move(*f, x, 0);
    EXPECT_EQ(f->sx, 40);
    up(*f, x, 0);
    toolState().CurTool = tool::Line;
    down(*f, x, 0);
    EXPECT_EQ(f->sx, 41);
    up(*f, x, 0);
    // The line's release end is truncated: it runs from 41 to 40.
    EXPECT_EQ(px(*f, 40, 0), 0u);
    EXPECT_EQ(px(*f, 41, 0), 0u);
}

// The current colour equals the picture's back colour, the case in which pressDrawColor shifts it.
// The stroke is therefore stored as 4 and not 0, which keeps it distinct from curtranscolor.
TEST_F(Frame, PenOnItsOwnBackColourDrawsFourAbove)
{
    frmImage* f = picture(20, 20, 15, orv::RGB(0, 0, 0));
    settings_.color = orv::RGB(0, 0, 0);
    drag(*f, {{5, 5}, {8, 5}});
    EXPECT_EQ(f->curtranscolor, 0u);
    EXPECT_EQ(f->curdrawcolor, 0x000004u);
    for (int x = 5; x <= 8; ++x)
        EXPECT_EQ(px(*f, x, 5), 0x000004u) << x;
}

TEST_F(Frame, EveryPressSetsThePenWidthAndColours)
{
    frmImage* f = picture(40, 40);
    settings_.thickness = 7;
    settings_.color = orv::RGB(10, 20, 30);
    // The right button is used because the pen draws nothing with it: width and colours are set by
    // the frame on a press, whether or not the tool goes on to draw.
    down(*f, 20, 20, 2);
    EXPECT_EQ(f->PicMerge->dc().pen().width, 7);
    EXPECT_EQ(f->curdrawcolor, orv::RGB(10, 20, 30));
    EXPECT_EQ(f->curtranscolor, orv::RGB(255, 255, 255));
    up(*f, 20, 20, 2);
}

TEST_F(Frame, UndoStatesAfterReleases)
{
    struct Case {
        const char* what;
        int tool;
        int button;
        int states;
    };
    // Buttons are 1 for left, 2 for right and 4 for middle. The selection tools push nothing for a
    // plain left click, yet a right click with Select does push a state, and the magnifier pushes
    // none with either button.
    const Case cases[] = {
        {"pen stroke", tool::Pen, 1, 1},
        {"right click with the pen", tool::Pen, 2, 1},
        {"middle click with the pen", tool::Pen, 4, 1},
        {"pointer click", tool::Pointer, 1, 1},
        {"eraser", tool::Eraser, 1, 1},
        {"line", tool::Line, 1, 1},
        {"magnifier click", tool::Magnifier, 1, 0},
        {"magnifier right click", tool::Magnifier, 2, 0},
        {"select click", tool::Select, 1, 0},
        {"free select click", tool::FreeSelect, 1, 0},
        {"select right click", tool::Select, 2, 1},
        {"picker click", tool::Picker, 1, 0},
        {"fill click", tool::Fill, 1, 1},
        {"shape click", tool::Shapes, 1, 1},
        {"brush click", tool::ColorShift, 1, 1},
    };
    frmImage* f = picture(30, 30);
    for (const Case& c : cases) {
        toolState().CurTool = c.tool;
        // All cases share one picture and its history grows along the way, so only the difference
        // across each click is compared.
        const int before = f->history().count();
        down(*f, 10, 10, c.button);
        up(*f, 10, 10, c.button);
        EXPECT_EQ(f->history().count() - before, c.states) << c.what;
    }
}

// Such a click still pushes an undo state, as the table above expects, but no pixel may differ.
TEST_F(Frame, RightClickWithThePenChangesNothing)
{
    frmImage* f = picture(30, 30);
    const QImage before = snapshot(*f);
    down(*f, 10, 10, 2);
    move(*f, 20, 20, 2);
    up(*f, 20, 20, 2);
    EXPECT_TRUE(changed(before, f->PicMerge->image()).empty());
}

TEST_F(Frame, PenClickWithAFloatingRectangleCommitsAndDraws)
{
    frmImage* f = picture(40, 40);
    pattern(*f);
    toolState().CurTool = tool::Select;
    // At 1:1 the drag from 2 to 12 takes pixels 2 to 11 each way, so after the move to (20, 20)
    // the block ends at (29, 29).
    drag(*f, {{2, 2}, {12, 12}});
    ASSERT_FALSE(f->PicSelect->isHidden());
    geo::move(f->PicSelect, 20, 20);
    // Both flags are set by hand so that finding them false after the press shows that the commit
    // cleared them.
    main_.cutCopyEnabled = true;
    toolState().SelPasted = true;
    toolState().CurTool = tool::Pen;
    const int before = f->history().count();
    down(*f, 35, 5);
    // The press pushes one state for the committed selection and the release adds a second for the
    // pen dot, so the two can be undone separately.
    EXPECT_EQ(f->history().count() - before, 1);
    EXPECT_TRUE(f->PicSelect->isHidden());
    EXPECT_FALSE(main_.cutCopyEnabled);
    EXPECT_FALSE(toolState().SelPasted);
    EXPECT_FALSE(f->selecting);
    // The block now sits at (20, 20) as well as at its source.
    EXPECT_EQ(px(*f, 20, 20), px(*f, 2, 2));
    EXPECT_EQ(px(*f, 29, 29), px(*f, 11, 11));
    up(*f, 35, 5);
    EXPECT_EQ(f->history().count() - before, 2);
    EXPECT_EQ(px(*f, 35, 5), 0u);
}

TEST_F(Frame, ADragWhosePressOnlySettledDrawsNothing)
{
    // The press prints the floating text; the rest of that gesture must not
    // draw from wherever the last stroke ended.
    frmImage* f = picture(60, 60);
    // This stroke leaves the last drawing position at (55, 55). If the later gesture were not
    // ignored, its move would draw a line from there.
    drag(*f, {{50, 50}, {55, 55}});
    f->lbltext->setText("x");
    f->lbltext->adjustSize();
    geo::move(f->lbltext, 0, 0);
    f->lbltext->show();
    const int before = f->history().count();
    down(*f, 10, 40);
    // Taken after the press, so the printed text is already part of it and only pixels from the
    // move or release would show up as changes.
    const QImage afterPrint = snapshot(*f);
    move(*f, 20, 40);
    up(*f, 20, 40);
    EXPECT_TRUE(changed(afterPrint, f->PicMerge->image()).empty());
    EXPECT_EQ(f->history().count() - before, 1);
}

// A plain click with these tools pushes no state, but here the press prints text into the picture,
// and that has to be undoable. The rest of the drag must not start a selection either, so both
// selection boxes stay hidden.
TEST_F(Frame, TextPrintedWithASelectionToolStillReachesTheHistory)
{
    for (int t : {tool::Select, tool::FreeSelect}) {
        frmImage* f = picture(60, 60);
        toolState().CurTool = t;
        f->lbltext->setText("x");
        f->lbltext->show();
        const int before = f->history().count();
        down(*f, 30, 30);
        move(*f, 40, 40);
        up(*f, 40, 40);
        EXPECT_EQ(f->history().count() - before, 1) << t;
        EXPECT_TRUE(f->PicSelect->isHidden());
        EXPECT_TRUE(f->PicFreeSelect->isHidden());
    }
}

TEST_F(Frame, PointerShapeFollowsTheTool)
{
    frmImage* f = picture(30, 30);
    toolState().CurTool = tool::Select;
    // Button 0 is a move with nothing pressed; the shape is updated on such a move, not at the
    // moment CurTool changes.
    move(*f, 5, 5, 0);
    EXPECT_EQ(f->Image1->cursor().shape(), Qt::CrossCursor);
    toolState().CurTool = tool::Pen;
    move(*f, 5, 5, 0);
    EXPECT_EQ(f->Image1->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Frame, MovesSetTheReadoutInImagePixels)
{
    frmImage* f = picture(50, 50, 16);
    // At 2:1 the position is cut to whole view pixels, 21 and 9, and the halves 10.5 and 4.5 are
    // cut again to 10 and 4.
    move(*f, 21.9, 9.5, 0);
    EXPECT_EQ(f->lblx->text(), "10");
    EXPECT_EQ(f->lbly->text(), "4");
}

TEST_F(Frame, ARegisteredToolIsCalledAndUnknownToolsGetTheFrameOnly)
{
    struct Recorder : CanvasTool {
        std::vector<std::string>* log;
        explicit Recorder(std::vector<std::string>* l) : log(l) {}
        bool press(CanvasContext&, double, double) override { log->push_back("press"); return true; }
        bool move(CanvasContext&, double, double) override { log->push_back("move"); return false; }
        void release(CanvasContext&, double, double) override { log->push_back("release"); }
        bool rightPress(CanvasContext&, double, double) override { log->push_back("right"); return true; }
    };
    std::vector<std::string> log;
    constexpr int kTool = 99;
    // The factory holds a reference to the local log, so it must be unregistered before this test
    // ends; a later press with the same tool number would otherwise write to a dead vector.
    registerCanvasTool(kTool, [&log] { return std::make_unique<Recorder>(&log); });
    frmImage* f = picture(30, 30);
    toolState().CurTool = kTool;
    drag(*f, {{1, 1}, {2, 2}});
    down(*f, 3, 3, 2);
    up(*f, 3, 3, 2);
    // The right button reaches rightPress only: its release adds no entry to the log.
    EXPECT_EQ(log, (std::vector<std::string>{"press", "move", "release", "right"}));
    registerCanvasTool(kTool, {});
    toolState().CurTool = kTool + 1; // no handler
    const int before = f->history().count();
    drag(*f, {{1, 1}, {2, 2}});
    // With no handler the frame still treats the drag as an edit and pushes one state.
    EXPECT_EQ(f->history().count() - before, 1);
}

TEST_F(Frame, SelectionDragsScrollNearAndBeyondTheEdges)
{
    frmImage* f = picture(1000, 800);
    restore(*f, 6750, 5070);
    ASSERT_FALSE(f->HS->isHidden());
    ASSERT_FALSE(f->VS->isHidden());
    toolState().CurTool = tool::Select;
    // Pointer positions are relative to the view, which slides under the window, so each one below
    // has to include the scroll so far. A pointer within 3 pixels of an edge scrolls by 3, one
    // beyond it by 10.
    const double w = geo::Width(f->HS), h = geo::Height(f->VS);
    down(*f, 10, 10);
    move(*f, w - 1, 10);   // within 3 of the right edge
    EXPECT_EQ(f->HS->value(), 3);
    EXPECT_EQ(geo::Left(f->PicBG), -3);
    move(*f, w + 3 + 3 + 1, 10);   // beyond it (the view has moved 3)
    EXPECT_EQ(f->HS->value(), 13);
    move(*f, 13 + 1, 10);   // near the left edge, now at view x 13
    EXPECT_EQ(f->HS->value(), 10);
    // The left edge is at view x 10 by now, so 0 lies beyond it and the scroll takes the full step
    // of 10 back to 0.
    move(*f, 0, 10);        // beyond the left edge
    EXPECT_EQ(f->HS->value(), 0);
    move(*f, 10, h + 10);
    EXPECT_EQ(f->VS->value(), 10);
    up(*f, 10, h + 10);
    // The pen does not scroll.
    toolState().CurTool = tool::Pen;
    drag(*f, {{10, 10}, {w + 20, 10}});
    EXPECT_EQ(f->HS->value(), 0);
}

// The other gestures here call the canvas handlers directly. This one sends Qt mouse events to the
// view, so it also covers the path from the widget to the tool, and it needs an exposed window
// first.
TEST_F(Frame, RealMouseEventsReachTheTools)
{
    frmImage* f = picture(40, 40);
    f->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->window()));
    settings_.color = orv::RGB(255, 0, 0);
    const int before = f->history().count();
    QTest::mousePress(f->Image1, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(f->Image1, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(px(*f, 5, 6), orv::RGB(255, 0, 0));
    EXPECT_EQ(f->history().count() - before, 1);
}
