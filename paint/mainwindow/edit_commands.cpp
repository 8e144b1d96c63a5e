/*
 * Carries out the Edit menu on the active image window by moving pixels between the clipboard, the
 * picture PicMerge and the floating selection. A selection floats either as a rectangle in
 * PicSelect or as a free form in PicFreeSelect, and SelHolder keeps its pixels at 1:1 for both.
 * Pic1BU holds the picture without a free-form selection, which is what dropFree brings back. The
 * boxes are placed in zoomed view units, so sizes are multiplied by the window's factor on the way
 * in and divided by it on the way out.
 */
#include "mainwindow/edit_commands.h"

#include "canvas/canvas_tool.h"
#include "canvas/floating_items.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "clipboard/clipboard.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"

#include <QApplication>
#include <QPointer>

namespace zuvov {

namespace {

// The empty floating-selection box's colour, which a rectangle Cut leaves.
constexpr orv::OleColor kCutColor = 0x80000009u;

// Hourglass and a disabled image window, undone on every way out.
class Busy {
public:
    explicit Busy(frmImage& w) : window_(&w)
    {
        // Override cursors stack in Qt, so this one needs exactly one restore; the deleted copy
        // operations keep a second object from restoring it again.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        w.setEnabled(false);
    }
    ~Busy()
    {
        // The pointer is null if the window was deleted meanwhile; the cursor is restored in
        // either case.
        if (window_)
            window_->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    QPointer<frmImage> window_;
};

// Null when the window has no tool canvas, so callers test the result before telling the canvas
// about a selection.
FloatingItems* floatingOf(frmImage& w)
{
    ToolCanvas* canvas = toolCanvasOf(w);
    return canvas ? &canvas->floating() : nullptr;
}

void showPicture(frmImage& w)
{
    w.PicMerge->refresh();
    w.Image1->setPicture(w.PicMerge->image());
}

// Drops a floating free-form selection: the picture without it comes back.
void dropFree(frmImage& w)
{
    w.PicFreeSelect->hide();
    // PicMerge must be restored before showPicture, which copies it to the visible Image1.
    w.PicMerge->setPicture(w.Pic1BU->image());
    showPicture(w);
}

} // namespace

// ---- Cut and Copy ---------------------------------------------------------------

bool EditCommands::putSelection(frmImage& w, bool& free)
{
    // The last selection made chooses the path; a window whose floating
    // selection is of the other kind takes that one's path instead.
    const bool rectShown = !w.PicSelect->isHidden(), freeShown = !w.PicFreeSelect->isHidden();
    // The tool state only gives a first guess. With FreeSelection set but just the rectangle
    // showing, for example, free becomes false and the caller takes the rectangle path.
    free = toolState().FreeSelection;
    if (free && !freeShown && rectShown)
        free = false;
    else if (!free && !rectShown && freeShown)
        free = true;
    if (free ? !freeShown : !rectShown)
        return false;
    // What floats, as the user sees it, at 1:1.
    const QImage pixels = w.SelHolder->image();
    if (pixels.isNull() || pixels.width() < 1 || pixels.height() < 1)
        return false;
    // The clipboard is written only after the checks have passed, so a failed Cut or Copy leaves
    // its old content in place.
    orv::clipboard::clipboard().setImage(pixels);
    return true;
}

void EditCommands::Copy()
{
    frmImage* w = host_.activeImage();
    bool free = false;
    if (!w || !putSelection(*w, free))
        return;
    if (free) {
        dropFree(*w);
    } else {
        w->PicSelect->hide();
        w->SelectShape->hide();
    }
}

void EditCommands::Cut()
{
    frmImage* w = host_.activeImage();
    bool free = false;
    if (!w || !putSelection(*w, free))
        return;
    FloatingItems* floating = floatingOf(*w);
    const ToolState& ts = toolState();
    if (free) {
        // Pixels still in the picture under the lasso leave a hole in its
        // back colour, as "Cut and drag" does.
        if (floating && floating->freeSourceIntact()) {
            // The box stands in view units and the surfaces in picture pixels: at factor 2 a box
            // at view position 120 starts at pixel 60.
            const double f = w->factor;
            const int left = geo::pixel(geo::Left(w->PicFreeSelect) / f);
            const int top = geo::pixel(geo::Top(w->PicFreeSelect) / f);
            const orv::OleColor hole = orv::translateColor(w->PicMerge->backColor());
            const orv::gdi::Surface& held = w->SelHolder->surface();
            orv::gdi::Surface& rest = w->Pic1BU->surface();
            // Key-coloured pixels of the holder lie outside the lasso and are skipped. The hole
            // goes into Pic1BU and not PicMerge, because dropFree below overwrites PicMerge with
            // Pic1BU; drawn after that call, it would not show.
            for (int y = 0; y < held.height(); ++y)
                for (int x = 0; x < held.width(); ++x)
                    if (held.pixel(x, y) != kTransparentKey)
                        rest.setPixel(left + x, top + y, hole);
        }
        dropFree(*w);
        w->PicFreeSelect->clearPicture();
    } else {
        // Only a selection whose pixels are still in the picture is filled in. A pasted one came
        // from the clipboard, so filling under it would destroy picture content that was never
        // cut.
        if (floating && floating->rectSourcePending() && !ts.SelPasted) {
            const QRect r(geo::pixel(w->SelectLeft), geo::pixel(w->SelectTop), geo::pixel(w->Selectwidth),
                          geo::pixel(w->Selectheight));
            w->PicMerge->dc().FillRect(r, orv::translateColor(kCutColor));
        }
        if (floating)
            floating->rectDropped();
        w->PicSelect->hide();
        w->SelectShape->hide();
        showPicture(*w);
    }
    // Comes last on both paths, when PicMerge already has the selection taken out.
    w->Backup();
}

// ---- Paste -------------------------------------------------------------------------

void EditCommands::Paste()
{
    frmImage* w = host_.activeImage();
    if (!w)
        return;
    const QImage bitmap = orv::clipboard::clipboard().image();
    // Tested before the flags and boxes change, so an empty clipboard leaves an existing selection
    // alone.
    if (bitmap.isNull())
        return;
    const Busy busy(*w);
    ToolState& ts = toolState();
    ts.SelPasted = true;
    const double f = w->factor;
    // View size of the paste: a 100 x 50 bitmap at factor 3 gets a 300 x 150 box, while SelHolder
    // keeps the bitmap at 1:1.
    const double bw = bitmap.width() * f, bh = bitmap.height() * f;
    if (ts.FreeSelection) {
        ts.FreePasted = true;
        // Committing or dropping the paste lays it over, or brings back,
        // the picture as it is now.
        w->Pic1BU->setPicture(w->PicMerge->image());
        w->SelHolder->clearPicture();
        w->SelHolder->setPicture(bitmap);
        orv::forms::PictureBox* fs = w->PicFreeSelect;
        fs->clearPicture();
        geo::resize(fs, bw, bh);
        fs->setPicture(w->SelHolder->image());
        ShapeMe(kTransparentKey, true, nullptr, fs);
        // The box starts at the scroll bars' values, and a hidden bar counts as 0.
        geo::move(fs, w->HS->isHidden() ? 0 : w->HS->value(), w->VS->isHidden() ? 0 : w->VS->value());
        if (FloatingItems* floating = floatingOf(*w))
            floating->freeTaken(false);
        fs->show();
        fs->raise();
    } else {
        geo::move(w->PicSelect, 0, 0);
        w->SelHolder->clearPicture();
        w->SelHolder->setPicture(bitmap);
        geo::resize(w->PicSelect, bw, bh);
        geo::place(w->SelectImage, 0, 0, bw, bh);
        w->SelectImage->setPicture(w->SelHolder->image());
        geo::place(w->PicSelectShape, 0, 0, bw, bh);
        if (FloatingItems* floating = floatingOf(*w))
            floating->rectDropped();
        w->PicSelect->show();
        w->PicSelect->raise();
    }
}

void EditCommands::PasteNew()
{
    const QImage bitmap = orv::clipboard::clipboard().image();
    if (bitmap.isNull())
        return;
    orv::forms::UpdateLock lock(host_.frameWindow());
    frmImage* w = host_.newImageWindow();
    if (!w)
        return;
    // Set before the picture, so that the box takes the bitmap's size.
    w->PicMerge->setAutoSize(true);
    w->PicMerge->setPicture(bitmap);
    w->AFCurfile.clear();
    FitToPicture(*w);
    w->Picsize();
    w->Backup();
    // The picture exists nowhere else: closing asks until it is saved.
    w->unsavedNew = true;
}

// ---- Undo and Redo -----------------------------------------------------------------

void EditCommands::Undo()
{
    if (frmImage* w = host_.activeImage())
        w->UndoStep();
}

void EditCommands::Redo()
{
    if (frmImage* w = host_.activeImage())
        w->RedoStep();
}

// ---- selections -------------------------------------------------------------------------

void EditCommands::SelectAll()
{
    frmImage* w = host_.activeImage();
    if (!w)
        return;
    // Done before the picture is copied to the holder below, so the copy is of the restored
    // picture.
    if (!w->PicFreeSelect->isHidden())
        dropFree(*w);
    ToolState& ts = toolState();
    ts.FreePasted = false;
    ts.FreeSelection = false;
    const double f = w->factor;
    const double vw = w->PicMerge->width() * f, vh = w->PicMerge->height() * f;
    geo::place(w->SelectShape, 0, 0, vw, vh);
    geo::place(w->PicSelect, 0, 0, vw, vh);
    w->SelectLeft = 0;
    w->SelectTop = 0;
    // Back in picture pixels: a picture 200 wide at factor 2 gives vw = 400 and a Selectwidth of
    // 200.
    w->Selectwidth = vw / f;
    w->Selectheight = vh / f;
    // CopySelection of the whole picture: the holder takes the picture as
    // it stands, without a copy of its own until one of them is drawn on.
    w->SelHolder->setPicture(w->PicMerge->image());
    if (FloatingItems* floating = floatingOf(*w))
        floating->rectTaken();
    geo::place(w->SelectImage, 0, 0, vw, vh);
    w->SelectImage->setPicture(w->SelHolder->image());
    geo::place(w->PicSelectShape, 0, 0, vw, vh);
    w->PicSelect->show();
    w->PicSelect->raise();
    w->SelectShape->hide();
    host_.setCutCopyEnabled(true);
    w->selecting = false;
}

void EditCommands::SelectNone()
{
    frmImage* w = host_.activeImage();
    if (w) {
        w->PicSelect->hide();
        if (FloatingItems* floating = floatingOf(*w))
            floating->rectDropped();
        if (!w->PicFreeSelect->isHidden())
            dropFree(*w);
        w->selecting = false;
    }
    // Runs without an active window too, so the menu items do not stay enabled after the last
    // image is gone.
    host_.setCutCopyEnabled(false);
    host_.setSelectNoneEnabled(false);
}

void EditCommands::ClearClipboard()
{
    using namespace orv::forms;
    if (msgBox(QStringLiteral("Are you sure you want to clear the Clipboard?"), MsgButtons::YesNo, MsgIcon::Question,
               QString::fromLatin1(kProgramTitle)) == MsgAnswer::Yes)
        orv::clipboard::clipboard().clear();
}

} // namespace zuvov
