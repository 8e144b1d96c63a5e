// The Edit commands on a real main window with a scripted clipboard: Cut,
// Copy, Paste, Paste as a new image, Undo, Redo, Select all and none, the
// clipboard's clearing, and the text tool's window.

#include "main_fixture.h"

#include "mainwindow/edit_commands.h"
#include "mainwindow/frm_text.h"
#include "mainwindow/tool_panel.h"

#include "canvas/canvas_tool.h"
#include "canvas/floating_items.h"
#include "document/geometry.h"

#include "check.h"
#include "clipboard/clipboard.h"
#include "xpbs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>

namespace zuvov::test {
namespace {

using orv::forms::MsgAnswer;

// In &H8894A0 the low byte is red, so it splits into blue 88, green 94 and red A0, and qRgb takes
// them in the order red, green, blue. A free-form paste treats a pixel of exactly this value as
// lying outside the shape.
constexpr QRgb kKey = qRgb(0xA0, 0x94, 0x88); // &H8894A0

// Format_RGB32 makes pixel() return an opaque QRgb in the form that qRgb builds, so the tests can
// compare pixels with plain equality.
QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Puts a scripted clipboard under the edit commands, so a test fills board, clicks a toolbar
// button or triggers a menu item, and then reads the picture's pixels, the floating windows and
// toolState(). Triggering a menu item depends on its enabled state, which a tick of the main
// window's timer refreshes; the toolbar buttons work without a tick.
class EditTest : public MainTest {
protected:
    // The tests start their main window in their own bodies, through window() or start(), so board
    // is already in place when the commands first look for a clipboard.
    void SetUp() override
    {
        MainTest::SetUp();
        orv::clipboard::setClipboard(&board);
    }
    // The base class finishes its teardown while board is still installed. The pointer has to go
    // before the fixture is destroyed, because board is a member and the next test would otherwise
    // find a dangling clipboard.
    void TearDown() override
    {
        MainTest::TearDown();
        orv::clipboard::setClipboard(nullptr);
    }
    // A main window with one image window showing a w x h picture.
    frmImage& window(int w, int h, QColor color = Qt::black)
    {
        // The ASSERT macros return without a value and so do not compile in a function that
        // returns a reference, hence EXPECT here. The picture comes in as a start file, so a test
        // begins with one history state and no new-image dialog.
        EXPECT_TRUE(start(makeBmp("pic.bmp", w, h, color)));
        frmImage* f = main_->activeForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Gives direct access to commitRect, commitFree and printText, so a test can put a floating
    // item into the picture without acting out the mouse click that would do it.
    FloatingItems& floating(frmImage& f) { return toolCanvasOf(f)->floating(); }
    EditCommands& edit() { return main_->editCommands(); }
    // Reads PicMerge, which keeps the picture at one-to-one. The coordinates are therefore picture
    // pixels at any zoom, unlike those of the scaled Image1.
    QRgb pic(frmImage& f, int x, int y) { return f.PicMerge->image().pixel(x, y); }

    orv::clipboard::ScriptedClipboard board;
};

TEST_F(EditTest, PasteAtTwoToOneFloatsTwiceTheSizeAndKeepsTheHolderAtOneToOne)
{
    frmImage& f = window(100, 50);
    // The argument is a menu index, and index k stands for (k + 1):1, so 1 means 2:1.
    main_->mnuZoomInX_Click(1);
    ASSERT_EQ(f.factor, 2);
    board.setImage(solid(10, 10, qRgb(255, 0, 0)));
    main_->mnuEditPaste->trigger(); // the item is off until the next tick
    // QAction::trigger does nothing on a disabled action, and no tick has run since the bitmap
    // reached the clipboard, so nothing may float yet.
    EXPECT_TRUE(f.PicSelect->isHidden());
    main_->mainToolbar_Click(6);    // the button always runs it
    EXPECT_FALSE(f.PicSelect->isHidden());
    // Ten bitmap pixels at factor 2 cover 20 on the screen, while SelHolder keeps the unscaled 10
    // x 10 bitmap.
    EXPECT_EQ(f.PicSelect->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(f.SelHolder->size(), QSize(10, 10));
    EXPECT_TRUE(toolState().SelPasted);
    EXPECT_FALSE(toolState().FreePasted);
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(EditTest, ABitmapLargerThanThePictureFloatsPastItsEdges)
{
    frmImage& f = window(40, 30);
    board.setImage(solid(60, 50, qRgb(0, 0, 255)));
    main_->mainToolbar_Click(6);
    EXPECT_EQ(f.PicSelect->size(), QSize(60, 50));
    // The commit clips: the picture stays 40 x 30 and the part of the 60 x 50 bitmap beyond it is
    // dropped. Pixel (39, 29) is the picture's last one, so blue there shows that the bitmap was
    // drawn right into the corner.
    ASSERT_TRUE(floating(f).commitRect());
    EXPECT_EQ(f.PicMerge->size(), QSize(40, 30));
    EXPECT_EQ(pic(f, 39, 29), qRgb(0, 0, 255));

    // As a new image it has the bitmap's size, and closing it asks.
    main_->mnuEditPasteNew->setEnabled(true);
    // The item was switched on by hand because no tick has run to enable it; otherwise this
    // trigger would be ignored.
    main_->mnuEditPasteNew->trigger();
    frmImage* n = main_->activeForm();
    ASSERT_NE(n, &f);
    EXPECT_EQ(n->PicMerge->size(), QSize(60, 50));
    EXPECT_TRUE(n->AFCurfile.isEmpty());
    // One state means no edit since the paste, yet closing must still ask, because this picture
    // has no file on disk.
    EXPECT_EQ(n->history().count(), 1);
    // The question is answered while QueryUnload runs, so the answer must be queued before the
    // call. Cancel makes it return false.
    scripted_.queueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(n->QueryUnload());
    EXPECT_TRUE(scripted_.messages.back().text.startsWith("Do you want to save the changes"));
}

TEST_F(EditTest, FreeFormPasteKeepsItsKeyPixelsOutOfTheWindowAndTheCommit)
{
    // Three colours tell the outcomes apart later: green is the untouched picture, the key colour
    // is a key pixel that was wrongly or rightly drawn, and dark red is the shape itself.
    frmImage& f = window(50, 40, Qt::green);
    QImage shape = solid(8, 6, qRgb(200, 0, 0));
    // The whole top row becomes key pixels, so row 0 is outside the shape and rows 1 to 5 are
    // inside it.
    for (int x = 0; x < 8; ++x)
        shape.setPixel(x, 0, kKey);
    board.setImage(shape);
    // The bitmap carries no mark of its own kind. This flag, left by the last selection, decides
    // whether Paste floats it in PicFreeSelect with a mask or in PicSelect as a plain rectangle.
    toolState().FreeSelection = true;
    main_->mainToolbar_Click(6);
    EXPECT_TRUE(toolState().FreePasted);
    ASSERT_FALSE(f.PicFreeSelect->isHidden());
    EXPECT_FALSE(f.PicFreeSelect->mask().contains(QPoint(3, 0)));
    EXPECT_TRUE(f.PicFreeSelect->mask().contains(QPoint(3, 1)));

    // Copy takes the floating pixels with their key surroundings.
    board.clear();
    main_->mainToolbar_Click(5);
    // Comparing whole images includes the key row, which the next paste needs to cut out the same
    // shape again. board was cleared first, so the bitmap must have come from Copy.
    EXPECT_EQ(board.image(), shape);
    EXPECT_TRUE(f.PicFreeSelect->isHidden());

    main_->mainToolbar_Click(6);
    ASSERT_TRUE(floating(f).commitFree());
    EXPECT_EQ(pic(f, 3, 0), qRgb(0, 255, 0));
    EXPECT_EQ(pic(f, 3, 1), qRgb(200, 0, 0));

    // After a rectangle selection the same bitmap pastes opaque.
    toolState().FreeSelection = false;
    main_->mainToolbar_Click(6);
    ASSERT_TRUE(floating(f).commitRect());
    // The earlier free-form commit left this pixel green. The rectangle paste applies no mask, so
    // the key colour itself now lands there.
    EXPECT_EQ(pic(f, 3, 0), kKey);
}

TEST_F(EditTest, FreeFormPasteLandsInTheScrolledViewRectanglePasteAtTheOrigin)
{
    // The picture must be larger than the view in both directions, or there would be no scroll
    // bars and the offsets below could not be set.
    frmImage& f = window(2000, 1500);
    ASSERT_FALSE(f.HS->isHidden());
    ASSERT_FALSE(f.VS->isHidden());
    f.setHSValue(120);
    f.setVSValue(80);
    board.setImage(solid(10, 10, qRgb(1, 2, 3)));
    toolState().FreeSelection = true;
    main_->mainToolbar_Click(6);
    EXPECT_EQ(f.PicFreeSelect->pos(), QPoint(120, 80));
    toolState().FreeSelection = false;
    main_->mainToolbar_Click(6);
    // The view is still scrolled to (120, 80), so a rectangle's place follows the picture's corner
    // and not the view's.
    EXPECT_EQ(f.PicSelect->pos(), QPoint(0, 0));
}

TEST_F(EditTest, CutAndCopyTakeOneToOnePixelsAndCutLeavesWhiteThatUndoRestores)
{
    frmImage& f = window(100, 50);
    main_->mnuZoomInX_Click(1);
    main_->mnuEditSelectAll->trigger();
    main_->mainToolbar_Click(5); // Copy
    // At 2:1 the selection measures 200 x 100 on the screen. A bitmap of 100 x 50 shows that Copy
    // took the unscaled pixels.
    EXPECT_EQ(board.image().size(), QSize(100, 50));
    EXPECT_EQ(board.image().pixel(50, 20), qRgb(0, 0, 0));
    EXPECT_TRUE(f.PicSelect->isHidden());
    EXPECT_EQ(pic(f, 50, 20), qRgb(0, 0, 0));

    main_->mnuEditSelectAll->trigger();
    // Copy dropped the first selection, so the picture was selected again. The count is read after
    // that, so the step of one found below belongs to Cut alone, and a single Undo takes it back.
    const int states = f.history().count();
    board.clear();
    main_->mainToolbar_Click(4); // Cut
    EXPECT_EQ(board.image().size(), QSize(100, 50));
    EXPECT_EQ(pic(f, 50, 20), qRgb(255, 255, 255));
    EXPECT_EQ(f.history().count(), states + 1);
    EXPECT_TRUE(f.PicSelect->isHidden());
    main_->mainToolbar_Click(7); // Undo
    EXPECT_EQ(pic(f, 50, 20), qRgb(0, 0, 0));

    // Nothing floating: Cut and Copy do nothing.
    board.clear();
    // The cut consumed the selection and Undo does not float it again. With board empty, a bitmap
    // appearing now would mean that one of the two commands ran without a selection.
    main_->mainToolbar_Click(4);
    main_->mainToolbar_Click(5);
    EXPECT_FALSE(board.hasImage());
    EXPECT_EQ(pic(f, 50, 20), qRgb(0, 0, 0));
}

TEST_F(EditTest, FreeFormCutLeavesTheBackColourWhereTheLassoWasAndNoOutline)
{
    frmImage& f = window(40, 40, Qt::black);
    toolState().CurTool = tool::FreeSelect;
    // Draws three sides of a square with corners (5, 5) and (30, 30), in picture pixels, and lets
    // the release close the fourth. (15, 15) is then inside, (35, 35) outside and (30, 17) on the
    // right-hand side of the path.
    auto lasso = [&] {
        f.canvas().Image1_MouseDown(1, 0, 5, 5);
        for (QPointF p : {QPointF(30, 5), QPointF(30, 30), QPointF(5, 30)})
            f.canvas().Image1_MouseMove(1, 0, float(p.x()), float(p.y()));
        f.canvas().Image1_MouseUp(1, 0, 5, 30);
    };
    lasso();
    ASSERT_FALSE(f.PicFreeSelect->isHidden());
    ASSERT_TRUE(toolState().FreeSelection);
    main_->mainToolbar_Click(4);
    EXPECT_TRUE(f.PicFreeSelect->isHidden());
    EXPECT_EQ(board.image().pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(pic(f, 15, 15), qRgb(255, 255, 255)); // the picture's back colour
    EXPECT_EQ(pic(f, 35, 35), qRgb(0, 0, 0));
    // The path's pixel is compared with one well outside the square, so any trace of the outline
    // makes them differ. It also shows that the column x = 30 stays with the picture and is not
    // cut to white.
    EXPECT_EQ(pic(f, 30, 17), pic(f, 36, 17)); // no outline left on the lasso's path
    main_->mainToolbar_Click(7);
    EXPECT_EQ(pic(f, 15, 15), qRgb(0, 0, 0));

    // Copy drops the selection and brings the picture back untouched.
    lasso();
    board.clear();
    main_->mainToolbar_Click(5); // Copy drops it and brings the picture back
    EXPECT_TRUE(board.hasImage());
    EXPECT_EQ(pic(f, 15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(pic(f, 30, 17), pic(f, 36, 17));
}

TEST_F(EditTest, AFreeFormPasteOverALassoLeavesNoOutlineAndLosesNoLiftedPixels)
{
    // Copy and drag, then Cut and drag: a lasso floats, untouched, when a
    // picture is pasted over it as a free-form selection.
    frmImage& f = window(40, 40, Qt::black);
    // A deep copy, because the first round changes PicMerge and the second has to begin with the
    // same untouched picture.
    const QImage start = f.PicMerge->image().copy();
    // Option3 is copy and drag, used in the first round, and Option4 is cut and drag, used in the
    // second. The value streamed into the checks names the round that failed.
    for (const bool cut : {false, true}) {
        f.PicMerge->setPicture(start);
        f.Image1->setPicture(f.PicMerge->image());
        (cut ? main_->ToolSettings->Option4 : main_->ToolSettings->Option3)->setChecked(true);
        toolState().CurTool = tool::FreeSelect;
        f.canvas().Image1_MouseDown(1, 0, 5, 5);
        for (QPointF p : {QPointF(30, 5), QPointF(30, 30), QPointF(5, 30)})
            f.canvas().Image1_MouseMove(1, 0, float(p.x()), float(p.y()));
        f.canvas().Image1_MouseUp(1, 0, 5, 30);
        ASSERT_FALSE(f.PicFreeSelect->isHidden());
        board.setImage(solid(4, 4, qRgb(255, 0, 0)));
        // The lasso has set FreeSelection, so this paste is a free-form one although the test does
        // not touch the flag.
        main_->mainToolbar_Click(6);
        ASSERT_TRUE(floating(f).commitFree());
        // The view is not scrolled, so the 4 x 4 bitmap lands on pixels 0 to 3 each way, clear of
        // the lasso that starts at (5, 5).
        EXPECT_EQ(pic(f, 1, 1), qRgb(255, 0, 0)) << cut;
        // Neither the lasso's path nor a hole where it was.
        EXPECT_EQ(pic(f, 17, 5), qRgb(0, 0, 0)) << cut;
        EXPECT_EQ(pic(f, 30, 17), qRgb(0, 0, 0)) << cut;
        // In the cut round the lifted pixels exist only in the floating lasso. Were the paste to
        // discard them, this inner pixel would show the back colour.
        EXPECT_EQ(pic(f, 15, 15), qRgb(0, 0, 0)) << cut;
    }
}

TEST_F(EditTest, SelectAllCoversThePictureAtEveryZoom)
{
    frmImage& f = window(100, 50);
    main_->mnuZoomInX_Click(3); // 4:1
    main_->mnuEditSelectAll->trigger();
    EXPECT_EQ(f.PicSelect->geometry(), QRect(0, 0, 400, 200));
    // The window is scaled, 100 x 4 = 400 by 50 x 4 = 200, but the selection's own numbers stay in
    // picture pixels.
    EXPECT_EQ(QRectF(f.SelectLeft, f.SelectTop, f.Selectwidth, f.Selectheight), QRectF(0, 0, 100, 50));
    EXPECT_EQ(f.SelHolder->size(), QSize(100, 50));
    // No tick runs in this test, so Select all must turn Cut and Copy on by itself.
    EXPECT_TRUE(main_->mnuEditCut->isEnabled());
    EXPECT_TRUE(main_->mnuEditCopy->isEnabled());
    EXPECT_FALSE(f.selecting);

    main_->mnuZoomActual_Click();
    main_->mnuZoomOutX_Click(1); // 1:2
    main_->mnuEditSelectAll->trigger();
    // Index 1 is 1:2 here, so 100 x 50 shrinks to 50 x 25 on the screen.
    EXPECT_EQ(f.PicSelect->size(), QSize(50, 25));
    EXPECT_EQ(QRectF(f.SelectLeft, f.SelectTop, f.Selectwidth, f.Selectheight), QRectF(0, 0, 100, 50));
}

TEST_F(EditTest, SelectAllAfterAFreeFormSelectionRestoresThePicture)
{
    frmImage& f = window(60, 40, Qt::blue);
    board.setImage(solid(10, 10, qRgb(255, 255, 0)));
    toolState().FreeSelection = true;
    main_->mainToolbar_Click(6);
    ASSERT_FALSE(f.PicFreeSelect->isHidden());
    // Written straight into PicMerge, past the history. At (5, 5) grey would then mean nothing was
    // restored, yellow that the paste was committed, and blue that the stored picture came back.
    f.PicMerge->image().setPixel(5, 5, qRgb(9, 9, 9)); // an outline drawn on the picture
    main_->mnuEditSelectAll->trigger();
    EXPECT_TRUE(f.PicFreeSelect->isHidden());
    EXPECT_EQ(pic(f, 5, 5), qRgb(0, 0, 255));
    EXPECT_FALSE(toolState().FreeSelection);
    EXPECT_FALSE(toolState().FreePasted);
    board.clear();
    main_->mainToolbar_Click(4);
    // Cut takes the full 60 x 40 picture. The dropped free-form paste would have given 10 x 10.
    EXPECT_EQ(board.image().size(), QSize(60, 40));
}

TEST_F(EditTest, SelectNoneDropsTheSelectionsAndDisablesItsItems)
{
    frmImage& f = window(30, 20);
    main_->Timer1_Timer();
    main_->mnuEditSelectAll->trigger();
    // Select none is enabled by the tick that finds a floating selection; its own command then
    // disables the three items at once, with no further tick.
    main_->Timer1_Timer();
    ASSERT_TRUE(main_->mnuEditSelectNone->isEnabled());
    main_->mnuEditSelectNone->trigger();
    EXPECT_TRUE(f.PicSelect->isHidden());
    EXPECT_FALSE(main_->mnuEditCut->isEnabled());
    EXPECT_FALSE(main_->mnuEditCopy->isEnabled());
    EXPECT_FALSE(main_->mnuEditSelectNone->isEnabled());
    // Nothing floating: the same.
    main_->mnuEditSelectNone->setEnabled(true);
    main_->mnuEditSelectNone->trigger();
    EXPECT_FALSE(main_->mnuEditSelectNone->isEnabled());
}

TEST_F(EditTest, ClearTheClipboardAsksFirst)
{
    window(30, 20);
    board.setImage(solid(4, 4, qRgb(1, 1, 1)));
    // The menu learns of the bitmap at the tick, so the tick must come before the check on Paste.
    main_->Timer1_Timer();
    ASSERT_TRUE(main_->mnuEditPaste->isEnabled());
    scripted_.queueAnswer(MsgAnswer::No);
    main_->ToolSettings->cmdClear->Click();
    EXPECT_TRUE(board.hasImage());
    ASSERT_FALSE(scripted_.messages.empty());
    EXPECT_EQ(scripted_.messages.back().text, "Are you sure you want to clear the Clipboard?");
    EXPECT_EQ(scripted_.messages.back().icon, orv::forms::MsgIcon::Question);
    EXPECT_EQ(scripted_.messages.back().buttons, orv::forms::MsgButtons::YesNo);
    scripted_.queueAnswer(MsgAnswer::Yes);
    main_->ToolSettings->cmdClear->Click();
    EXPECT_FALSE(board.hasImage());
    main_->Timer1_Timer();
    EXPECT_FALSE(main_->mnuEditPaste->isEnabled());
    EXPECT_FALSE(main_->mnuEditPasteNew->isEnabled());
}

TEST_F(EditTest, UndoAfterAResizeRefitsAtOneToOneAndLaysOutAtTheZoom)
{
    frmImage& f = window(40, 30);
    // Acts as an image operation does: new pixels, refit, layout, and Backup last so that the
    // stored state has the new size.
    auto resize = [&](int w, int h) {
        f.PicMerge->setPicture(solid(w, h, qRgb(5, 5, 5)));
        FitToPicture(f);
        f.Picsize();
        f.Backup();
    };
    resize(80, 60);
    main_->mnuEditUndo->trigger();
    EXPECT_EQ(f.PicMerge->size(), QSize(40, 30));
    EXPECT_EQ(f.PicBG->size(), QSize(40, 30));

    main_->mnuEditRedo->trigger();
    main_->mnuZoomInX_Click(1);
    ASSERT_EQ(f.PicBG->size(), QSize(160, 120));
    main_->mainToolbar_Click(7);
    EXPECT_EQ(f.PicMerge->size(), QSize(40, 30));
    // The restored 40 x 30 picture is laid out at the zoom still in force, 2:1, which gives 80 x
    // 60.
    EXPECT_EQ(f.PicBG->size(), QSize(80, 60));
    EXPECT_EQ(f.Image1->size(), QSize(80, 60));

    // A snapshot deleted outside the program: nothing changes, a message.
    main_->mainToolbar_Click(8);
    ASSERT_EQ(f.PicMerge->size(), QSize(80, 60));
    // Redo has put the history back on its last state, so undoPath() names the file that the next
    // Undo would load.
    const int at = f.history().ListIndex();
    QFile::remove(f.history().undoPath());
    const size_t messages = scripted_.messages.size();
    main_->mainToolbar_Click(7);
    EXPECT_EQ(f.PicMerge->size(), QSize(80, 60));
    // The index may move only when the state was loaded; otherwise the history would point at a
    // picture that is not on show.
    EXPECT_EQ(f.history().ListIndex(), at);
    EXPECT_EQ(scripted_.messages.size(), messages + 1);
    // At the end of the history the button does nothing.
    main_->mainToolbar_Click(8);
    EXPECT_EQ(f.history().ListIndex(), at);
}

TEST_F(EditTest, WithoutAnImageWindowTheCommandsDoNothing)
{
    // Without a start file the new-image dialog appears and is cancelled, which leaves the main
    // window with no image window.
    ASSERT_TRUE(start());
    board.setImage(solid(4, 4, qRgb(1, 1, 1)));
    for (int b : {4, 5, 6, 7, 8, 21})
        main_->mainToolbar_Click(b);
    main_->mnuEditSelectAll->trigger();
    EXPECT_EQ(main_->activeForm(), nullptr);
    // Cut and Copy must not replace or empty the clipboard when there is no picture to take from.
    EXPECT_TRUE(board.hasImage());
}

// ---- the text tool's window --------------------------------------------------------

TEST_F(EditTest, TextWindowLayoutAndStart)
{
    window(50, 40);
    main_->mainToolbar_Click(21);
    frmText& t = main_->textDialog();
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(t.size(), QSize(422, 414));
    EXPECT_EQ(t.windowTitle(), "Zuvov Orvane 1.3");
    EXPECT_EQ(t.ComboStyle->currentText(), "Bold");
    // The item texts are checked letter by letter, because the program's styles are also selected
    // by these exact texts.
    EXPECT_EQ(t.ComboStyle->itemText(3), "Bold Itallic");
    EXPECT_EQ(t.ComboSize->count(), 37);
    // The size at index i is 2 x (i + 1) wherever these tests look: index 36 gives 74, and index
    // 10 gives 22.
    EXPECT_EQ(t.ComboSize->itemText(36), "74");
    EXPECT_EQ(t.ComboSize->currentText(), "8");
    EXPECT_EQ(t.ComboFont->currentIndex(), 0);
    EXPECT_EQ(t.lblDisplay->font().family(), t.ComboFont->itemText(0));
    EXPECT_TRUE(t.lblDisplay->font().bold());
    EXPECT_EQ(t.lblDisplay->font().pointSizeF(), 8);
    EXPECT_EQ(t.picFontcol->backColor(), orv::systemColor(7));
    EXPECT_EQ(t.Command1->geometry(), QRect(152, 48, 17, 17));
    EXPECT_EQ(t.Command2->geometry(), QRect(8, 384, 129, 25));
    for (const orv::XpBs* b : {t.Command1, t.Command2}) {
        EXPECT_EQ(b->ButtonStyle(), 3);
        EXPECT_EQ(b->MousePointer(), 99) << b->Caption().toStdString();
    }
    EXPECT_EQ(t.rtftext->geometry(), QRect(8, 88, 409, 19));
    EXPECT_EQ(t.lblDisplay->pos(), QPoint(16, 120));
}

TEST_F(EditTest, TextChoicesReachTheLabelAtTheZoomAndThePlace)
{
    frmImage& f = window(2000, 1500);
    main_->mainToolbar_Click(21);
    frmText& t = main_->textDialog();
    // The list starts at 8, and each entry differs from the one before it, so each step is a real
    // change that has to reach the label.
    const struct {
        const char* item;
        double points;
    } sizes[] = {{"4", 4}, {"2", 2}, {"74", 74}};
    for (const auto& s : sizes) {
        t.ComboSize->setCurrentText(s.item);
        EXPECT_EQ(t.lblDisplay->font().pointSizeF(), s.points) << s.item;
    }
    t.ComboSize->setCurrentText("8");
    t.ComboStyle->setCurrentText("Itallic");
    EXPECT_FALSE(t.lblDisplay->font().bold());
    EXPECT_TRUE(t.lblDisplay->font().italic());
    t.chkUnderlined->setValue(1);
    // The handler is called by hand after the value is set, since setting a value in code is not a
    // user's click.
    t.chkUnderlined_Click();
    EXPECT_TRUE(t.lblDisplay->font().underline());

    // The colour dialog: cancel keeps it, a colour takes it.
    scripted_.queueColor(-1);
    t.Command1->Click();
    EXPECT_EQ(t.picFontcol->backColor(), orv::systemColor(7));
    scripted_.queueColor(0x0000FF);
    t.Command1->Click();
    // The low byte is red, so 0x0000FF is pure red, which the label on the picture later shows as
    // QColor(255, 0, 0).
    EXPECT_EQ(t.picFontcol->backColor(), 0x0000FFu);
    EXPECT_TRUE(scripted_.colorRequests.back().useInitial);
    EXPECT_TRUE(scripted_.colorRequests.back().preventFullOpen);

    // Empty text at 1:1 in a scrolled view.
    f.setHSValue(120);
    f.setVSValue(40);
    ASSERT_EQ(f.PicBG->pos(), QPoint(-120, -40));
    t.Command2->Click();
    EXPECT_FALSE(t.isVisible());
    EXPECT_FALSE(f.lbltext->isHidden());
    // OK adds one space to the text, so an empty entry becomes " " and "Hi" becomes "Hi ".
    EXPECT_EQ(f.lbltext->text(), " ");
    EXPECT_EQ(f.lbltext->font().pointSizeF(), 8);
    EXPECT_TRUE(f.lbltext->font().italic());
    EXPECT_TRUE(f.lbltext->font().underline());
    // PicBG sits at (-120, -40), so a label at (120, 40) on it appears in the view's top left
    // corner.
    EXPECT_EQ(f.lbltext->pos(), QPoint(120, 40));
    EXPECT_EQ(f.lbltext->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // At 2:1 the label is twice the size; the commit prints at 1:1.
    main_->mnuZoomInX_Click(1);
    main_->mainToolbar_Click(21);
    t.rtftext->setText("Hi");
    t.Command2->Click();
    EXPECT_EQ(f.lbltext->text(), "Hi ");
    EXPECT_EQ(f.lbltext->font().pointSizeF(), 16);
    // QImage shares its pixels until one side is written to, so this copy keeps the old picture
    // while printText draws on PicMerge.
    const QImage before = f.PicMerge->image();
    ASSERT_TRUE(floating(f).printText());
    EXPECT_NE(f.PicMerge->image(), before);
}

TEST_F(EditTest, TextWindowClosedAndReopenedKeepsItsChoices)
{
    window(50, 40);
    main_->mainToolbar_Click(21);
    frmText& t = main_->textDialog();
    t.ComboFont->setCurrentIndex(t.ComboFont->count() - 1);
    t.ComboStyle->setCurrentIndex(0);
    t.ComboSize->setCurrentIndex(10);
    t.chkStrikeTh->setValue(1);
    t.chkStrikeTh_Click();
    t.rtftext->setText("kept");
    // Closing hides the window and keeps the object, which is why the same address and the same
    // choices come back below.
    t.close();
    EXPECT_FALSE(t.isVisible());
    main_->mainToolbar_Click(21);
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(&main_->textDialog(), &t);
    EXPECT_EQ(t.ComboFont->currentIndex(), t.ComboFont->count() - 1);
    EXPECT_EQ(t.ComboStyle->currentIndex(), 0);
    EXPECT_EQ(t.lblDisplay->font().pointSizeF(), 22);
    EXPECT_TRUE(t.lblDisplay->font().strikeOut());
    EXPECT_EQ(t.lblDisplay->text(), "kept");

    // Without an image window OK only hides the window.
    main_->activeForm()->parentWidget()->close();
    ASSERT_EQ(main_->activeForm(), nullptr);
    t.Command2->Click();
    EXPECT_FALSE(t.isVisible());
    main_->mainToolbar_Click(21);
    // With no image window the button must leave the text window hidden, although it still exists
    // with its choices.
    EXPECT_FALSE(t.isVisible());
}

} // namespace
} // namespace zuvov::test
