// The commands on image windows: scopes and write-backs, undo states, the
// window refit and the view after turns, cancelled dialogs.

#include "operations_fixture.h"

#include "document/view_layout.h"

#include <QProcess>
#include <QStandardPaths>

namespace zuvov::test {
namespace {

using orv::OleColor;
using orv::RGB;

// The expected result of the greyscale effect, worked out separately. Red is the low byte of the
// colour. As soon as two channels exceed 240 the result is white: RGB(250, 250, 0) weighs about
// 222 but gives 255.
OleColor grey(OleColor c)
{
    const int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    int v = static_cast<int>(std::nearbyint(g * 0.59 + r * 0.3 + b * 0.11));
    if ((r > 240 && g > 240) || (g > 240 && b > 240) || (b > 240 && r > 240))
        v = 255;
    return RGB(v, v, v);
}

// Converts Qt's pixel layout to the red-low order of OleColor and drops the top byte, so that
// comparisons and the inversion by XOR work on 24 bits.
OleColor at(const QImage& img, int x, int y) { return orv::gdi::Surface::fromNative(img.pixel(x, y)) & 0xFFFFFFu; }

class ScopeTest : public OperationsTest {
protected:
    // The Backup after drawing gives the history a state with the pattern in it, which the undo
    // tests return to.
    frmImage* patterned(int w, int h, int level = 15)
    {
        frmImage* f = picture(w, h, level);
        pattern(*f);
        f->Backup();
        return f;
    }
    // Points are in view coordinates, so at a zoom they are multiples of picture pixels. A failed
    // ASSERT leaves only this helper, not the calling test.
    void lasso(frmImage& f, const std::vector<QPointF>& pts)
    {
        toolState().CurTool = tool::FreeSelect;
        drag(f, pts);
        ASSERT_FALSE(f.PicFreeSelect->isHidden());
    }
    void rectangle(frmImage& f, QPointF a, QPointF b)
    {
        toolState().CurTool = tool::Select;
        drag(f, {a, b});
        ASSERT_FALSE(f.PicSelect->isHidden());
    }
};

TEST_F(ScopeTest, DraggedRectangleIsChangedAtItsNewPlaceAndEnds)
{
    frmImage* f = patterned(60, 50);
    const QImage before = image(*f);
    rectangle(*f, {10, 10}, {30, 25});
    // The mouse handlers take no coordinates; the pointer is placed first and the timer tick makes
    // the selection follow. Grabbing at (12, 12) and going to (32, 17) moves it by (20, 5), from
    // (10, 10) to (30, 15).
    pointAt(*f, 12, 12);
    floating(*f).PicSelect_MouseDown();
    pointAt(*f, 32, 17);
    floating(*f).Timer1_Timer();
    floating(*f).PicSelect_MouseUp();
    ASSERT_EQ(f->SelectLeft, 30);
    ASSERT_EQ(f->SelectTop, 15);
    const int states = f->history().count();
    answerEffect(FiltInvertIndex);
    run(*f, ImageCommand::FiltBrow);
    EXPECT_TRUE(f->PicSelect->isHidden());
    EXPECT_TRUE(f->SelectShape->isHidden());
    EXPECT_EQ(f->history().count(), states + 1);
    const QImage after = image(*f);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            // The selection is 20 by 15, so it now covers columns 30 to 49 and rows 15 to 29. Its
            // pixels come from 20 columns left and 5 rows up, inverted by the XOR. The place it
            // came from keeps its old pixels.
            const bool moved = x >= 30 && x < 50 && y >= 15 && y < 30;
            const OleColor want = moved ? at(before, x - 20, y - 5) ^ 0xFFFFFFu : at(before, x, y);
            ASSERT_EQ(at(after, x, y), want) << x << "," << y;
        }
    EXPECT_EQ(f->Image1->picture().pixel(35, 20), after.pixel(35, 20));
}

TEST_F(ScopeTest, LassoGreyscaleChangesOnlyTheInside)
{
    frmImage* f = patterned(50, 40);
    lasso(*f, {{5, 5}, {30, 8}, {25, 30}, {8, 25}});
    // Both pictures are copied before the command, which ends the selection. The holder marks
    // pixels outside the lasso with SelectionKey; there the result must show what lies beneath.
    const QImage beneath = f->Pic1BU->image().copy();
    const QImage holder = f->SelHolder->image().copy();
    const int left = int(geo::Left(f->PicFreeSelect)), top = int(geo::Top(f->PicFreeSelect));
    answerEffect(FiltGreyscaleIndex);
    run(*f, ImageCommand::FiltBrow);
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
    const QImage after = image(*f);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const int hx = x - left, hy = y - top;
            const bool in = hx >= 0 && hy >= 0 && hx < holder.width() && hy < holder.height()
                && at(holder, hx, hy) != SelectionKey;
            (in ? inside : outside)++;
            ASSERT_EQ(at(after, x, y), in ? grey(at(holder, hx, hy)) : at(beneath, x, y)) << x << "," << y;
        }
    // Both counts guard against a lasso so small or large that the loop would prove little about
    // one side.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

TEST_F(ScopeTest, AfterACommittedLassoTheWholeImageIsChangedKeyColourIncluded)
{
    frmImage* f = patterned(40, 30);
    lasso(*f, {{5, 5}, {20, 5}, {20, 20}, {5, 20}});
    ASSERT_TRUE(floating(*f).commitFree());
    // The flag stays set after the commit although nothing floats any more. The command must go by
    // the floating selection, or it would skip the key-coloured pixel placed below.
    ASSERT_TRUE(toolState().FreeSelection);
    f->PicMerge->surface().setPixel(30, 3, SelectionKey);
    const QImage before = image(*f);
    answerEffect(FiltGreyscaleIndex);
    run(*f, ImageCommand::FiltBrow);
    const QImage after = image(*f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(at(after, x, y), grey(at(before, x, y)));
    EXPECT_EQ(at(after, 30, 3), RGB(150, 150, 150));
}

TEST_F(ScopeTest, TwoStepsAndTwoUndosRestoreEveryScope)
{
    // Scope 0 is the whole image, 1 a rectangle and 2 a lasso. Each step adds one undo state, so
    // two undos lead back to the pattern.
    for (int scope = 0; scope < 3; ++scope) {
        frmImage* f = patterned(40, 30);
        const QImage before = image(*f);
        if (scope == 1)
            rectangle(*f, {4, 4}, {20, 16});
        if (scope == 2)
            lasso(*f, {{5, 5}, {25, 6}, {20, 22}});
        const int states = f->history().count();
        run(*f, ImageCommand::IncreaseRed);
        run(*f, ImageCommand::IncreaseRed);
        EXPECT_EQ(f->history().count(), states + 2) << scope;
        EXPECT_NE(image(*f), before);
        EXPECT_TRUE(f->UndoStep());
        EXPECT_TRUE(f->UndoStep());
        EXPECT_EQ(image(*f), before) << scope;
        EXPECT_EQ(main_.progress.value, 0);
    }
}

TEST_F(ScopeTest, ColourStepOfALassoAtAZoomKeepsTheOutline)
{
    frmImage* f = patterned(40, 30, 16);
    ASSERT_EQ(f->factor, 2);
    // A pixel that steps to exactly the key drops from the selection.
    f->PicMerge->surface().setPixel(12, 12, RGB(140, 148, 136));
    f->Image1->setPicture(f->PicMerge->image());
    lasso(*f, {{10, 10}, {50, 12}, {44, 44}, {12, 40}});
    const QImage beneath = f->Pic1BU->image().copy();
    const QImage holder = f->SelHolder->image().copy();
    // The window is at factor 2, so the lasso's place is halved to get picture pixels.
    const int left = int(geo::Left(f->PicFreeSelect) / 2), top = int(geo::Top(f->PicFreeSelect) / 2);
    run(*f, ImageCommand::IncreaseRed);
    const QImage after = image(*f);
    int stepped = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int hx = x - left, hy = y - top;
            const bool in = hx >= 0 && hy >= 0 && hx < holder.width() && hy < holder.height()
                && at(holder, hx, hy) != SelectionKey;
            OleColor want = at(beneath, x, y);
            if (in) {
                const OleColor h = at(holder, hx, hy);
                const int r = h & 255, g = (h >> 8) & 255, b = (h >> 16) & 255;
                // Repeats the step for one pixel. The limit of 255 comes after WhiteRules, which
                // therefore sees the raw sum: a red of 250 enters it as 270.
                int R = std::abs(r + 20), G = g, B = b;
                WhiteRules(r, g, b, R, G, B);
                const OleColor s = RGB(std::min(R, 255), std::min(G, 255), std::min(B, 255));
                if (s != SelectionKey) {
                    want = s;
                    ++stepped;
                }
            }
            ASSERT_EQ(at(after, x, y), want) << x << "," << y;
        }
    EXPECT_GT(stepped, 50);
    EXPECT_EQ(at(after, 12, 12), RGB(140, 148, 136));
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
}

TEST_F(ScopeTest, QuarterTurnRefitsANormalWindowAndKeepsTheZoom)
{
    frmImage* f = patterned(100, 60);
    restore(*f, 4000, 4000);
    run(*f, ImageCommand::Rotate90);
    EXPECT_EQ(f->PicMerge->scaleWidth(), 60);
    EXPECT_EQ(f->PicMerge->scaleHeight(), 100);
    // Each pixel takes 15 twips, and the window adds 120 to the width and 420 to the height. The
    // turned picture is 60 by 100, so the earlier size of 4000 by 4000 must not survive.
    EXPECT_DOUBLE_EQ(f->Width(), 15 * 60 + 120);
    EXPECT_DOUBLE_EQ(f->Height(), 15 * 100 + 420);
    toolState().RulersOn = true;
    run(*f, ImageCommand::Rotate270);
    EXPECT_DOUBLE_EQ(f->Width(), 15 * 100 + 120 + layout::kLeftRulerTwips);
    EXPECT_DOUBLE_EQ(f->Height(), 15 * 60 + 420 + layout::kTopRulerTwips);
    // The rulers are shared state and add to the window size, so they are switched off before the
    // next window.
    toolState().RulersOn = false;

    frmImage* z = patterned(30, 20, 16);
    z->setWindowState(vbMaximized);
    const double mw = z->Width(), mh = z->Height();
    run(*z, ImageCommand::Rotate90);
    // The 30 by 20 picture becomes 20 by 30, shown at factor 2 as 40 by 60. A maximized window
    // keeps its own size.
    EXPECT_DOUBLE_EQ(geo::Width(z->Image1), 40);
    EXPECT_DOUBLE_EQ(geo::Height(z->Image1), 60);
    EXPECT_DOUBLE_EQ(geo::Width(z->PicBG), 40);
    EXPECT_DOUBLE_EQ(z->Width(), mw);
    EXPECT_DOUBLE_EQ(z->Height(), mh);
}

TEST_F(ScopeTest, HalfTurnIsBothFlipsInOneUndoState)
{
    frmImage* a = patterned(23, 17);
    frmImage* b = patterned(23, 17);
    const int states = a->history().count();
    run(*a, ImageCommand::Rotate180);
    EXPECT_EQ(a->history().count(), states + 1);
    run(*b, ImageCommand::FlipV);
    run(*b, ImageCommand::FlipH);
    EXPECT_EQ(image(*a), image(*b));
    EXPECT_EQ(b->history().count(), states + 2);
    // Each flip undoes itself, so undoing vertical then horizontal in reverse order must give the
    // untouched pattern of a fresh window.
    run(*b, ImageCommand::FlipH);
    run(*b, ImageCommand::FlipV);
    frmImage* c = patterned(23, 17);
    EXPECT_EQ(image(*b), image(*c));
}

TEST_F(ScopeTest, TurnsCommitAFloatingLassoAndLeaveARectangleFloating)
{
    frmImage* f = patterned(40, 30);
    lasso(*f, {{5, 5}, {25, 6}, {20, 22}});
    const int states = f->history().count();
    run(*f, ImageCommand::FlipH);
    EXPECT_TRUE(f->PicFreeSelect->isHidden());
    // Committing the lasso and flipping share one undo state; the commit adds none of its own.
    EXPECT_EQ(f->history().count(), states + 1);
    const QImage flipped = image(*f);
    // The flip holds after another tool's press (nothing floats to lay back).
    toolState().CurTool = tool::Pen;
    EXPECT_FALSE(floating(*f).commitFree());
    EXPECT_EQ(image(*f), flipped);

    rectangle(*f, {4, 4}, {16, 12});
    // The rectangle must keep its exact place and size although the picture beneath changes from
    // 40 by 30 to 30 by 40.
    const QRect box = f->PicSelect->geometry();
    const double left = f->SelectLeft, width = f->Selectwidth;
    run(*f, ImageCommand::Rotate90);
    EXPECT_FALSE(f->PicSelect->isHidden());
    EXPECT_EQ(f->PicSelect->geometry(), box);
    EXPECT_EQ(f->SelectLeft, left);
    EXPECT_EQ(f->Selectwidth, width);
}

TEST_F(ScopeTest, CancelledEffectsChangeNothingInAnyScope)
{
    for (int scope = 0; scope < 3; ++scope) {
        frmImage* f = patterned(40, 30, scope == 1 ? 16 : 15);
        if (scope == 1)
            rectangle(*f, {8, 8}, {40, 30});
        if (scope == 2)
            lasso(*f, {{5, 5}, {25, 6}, {20, 22}});
        const QImage before = image(*f);
        const QRect rect = f->PicSelect->geometry(), free = f->PicFreeSelect->geometry();
        const double sl = f->SelectLeft, sw = f->Selectwidth;
        const int states = f->history().count();
        // The second pass runs on the same window, so it also shows that a cancelled effect leaves
        // a selection that can be used again.
        for (bool closeBox : {false, true}) {
            answer_ = [closeBox](QDialog& d) {
                auto& b = dynamic_cast<frmFiltBrow&>(d);
                b.FiltList->setCurrentRow(FiltInvertIndex);
                // Draws the preview first, so the checks also cover that a preview leaves no trace
                // in the picture or the history.
                b.Command1_Click();
                if (closeBox) {
                    b.show();
                    b.close();
                }
                else
                    b.cmdCancel_Click();
            };
            run(*f, ImageCommand::FiltBrow);
            EXPECT_FALSE(toolState().FiltCancel);
            EXPECT_EQ(image(*f), before) << scope;
            EXPECT_EQ(f->history().count(), states);
            EXPECT_EQ(f->PicSelect->isHidden(), scope != 1);
            EXPECT_EQ(f->PicFreeSelect->isHidden(), scope != 2);
            EXPECT_EQ(f->PicSelect->geometry(), rect);
            EXPECT_EQ(f->PicFreeSelect->geometry(), free);
            EXPECT_EQ(f->SelectLeft, sl);
            EXPECT_EQ(f->Selectwidth, sw);
        }
    }
}

TEST_F(ScopeTest, NoActiveWindowRunsNothing)
{
    ops_.run(ImageCommand::FiltBrow, nullptr);
    ops_.run(ImageCommand::Rotate90, nullptr);
    EXPECT_EQ(dialogs_, 0);
}

// The command-line tool against ImageMagick on a photo-like picture.
TEST_F(ScopeTest, PaintopsMatchesConvert)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "convert is not installed";
    const QString dir = tempFolder();
    // The sides differ, so a quarter turn has to swap them, and the formulas treat the channels
    // differently, so mixed-up channels show in the comparison.
    QImage photo(61, 43, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 5 + y) & 255, (y * 3 + x * x) & 255, (x * y + 17) & 255));
    ASSERT_TRUE(photo.save(dir + "/photo.bmp"));
    const std::pair<const char*, QStringList> cases[] = {
        {"fliph", {"-flop"}},          {"flipv", {"-flip"}},          {"rot90", {"-rotate", "90"}},
        {"rot180", {"-rotate", "180"}}, {"rot270", {"-rotate", "270"}}, {"invert", {"-negate"}},
    };
    for (const auto& [command, args] : cases) {
        const QString out = dir + "/" + command + ".bmp", ref = dir + "/" + command + "_ref.bmp";
        ASSERT_EQ(QProcess::execute(QStringLiteral(ORVANE_TEST_BIN_DIR "/paintops"),
                                    {command, dir + "/photo.bmp", out}),
                  0);
        // The BMP3 prefix makes convert write the version 3 bitmap format.
        ASSERT_EQ(QProcess::execute(convert, QStringList{dir + "/photo.bmp"} + args + QStringList{"BMP3:" + ref}), 0);
        const QImage a(out), b(ref);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size()) << command;
        // Images of different pixel formats never compare equal, so both are brought to the same
        // one first.
        EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32)) << command;
    }
}

} // namespace
} // namespace zuvov::test
