/*
 * Runs a pixel command on the whole picture or on a floating selection and puts the result back.
 * PrepareScope picks the scope by which selection box is showing and fills two surfaces with the
 * source; the caller's routine draws on them; FinishScope takes the one holding the result, writes
 * it into PicMerge, refreshes the view and pushes the undo state. The same ScopeWork must go
 * through both calls, since scope, family and outline are settled only at the start.
 */
#include "operations/scoped_apply.h"

#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"
#include "document/view_layout.h"

#include "basic/basic.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace zuvov {

using orv::forms::PictureBox;

namespace {

int whole(double v) { return static_cast<int>(orv::basic::roundHalfEven(v)); }

} // namespace

int imagePixels(double view, double factor)
{
    if (!(factor > 0))
        return 0;
    // 33 / 1.1 comes out just under 30 in doubles, where a plain floor would give 29; a quotient
    // within 1e-6 of a whole number takes that number. Others round down: 100 / 1.5 gives 66.
    const double v = view / factor;
    const double r = std::round(v);
    return std::abs(v - r) < 1e-6 ? static_cast<int>(r) : static_cast<int>(std::floor(v));
}

Scope ScopeOf(frmImage& form)
{
    // Only visibility is asked, so hiding the box in a write-back is what ends its scope for the
    // next command.
    if (!form.PicSelect->isHidden())
        return Scope::Rectangle;
    if (!form.PicFreeSelect->isHidden())
        return Scope::FreeForm;
    return Scope::WholeImage;
}

const QImage& ScopeWork::result() const
{
    // Effects leave the result in the target (the holder or PicMerge); the
    // colour step and the frame styles work on the holder or PicMerge
    // themselves when a selection is in force. Both pictures of a committed
    // routine hold the result; Pixelate only the target.
    switch (family) {
    case Family::Effect: return target.image();
    case Family::ColourStep: return scope == Scope::WholeImage ? target.image() : work.image();
    case Family::FrameStyle: return work.image();
    }
    return target.image();
}

void CopyToPicsource(frmImage& form)
{
    // Held before setPicture replaces it, so the old picture can still be handed to offerScratch.
    QImage previous = form.picsource->picture();
    form.picsource->setPicture(form.PicMerge->image());
    offerScratch(std::move(previous));
}

ScopeWork PrepareScope(frmImage& form, Family family)
{
    ScopeWork w;
    w.scope = ScopeOf(form);
    w.family = family;
    if (w.scope == Scope::WholeImage)
        CopyToPicsource(form);
    // The copy shares the pixels; each routine draws its result anew.
    const QImage source = w.scope == Scope::WholeImage ? form.PicMerge->image() : form.SelHolder->image();
    w.work.setImage(source);
    w.target.setImage(source);
    // FinishScope overwrites the holder before the write-back, so the selection's shape has to be
    // kept here.
    if (w.scope == Scope::FreeForm)
        w.outline = source;
    return w;
}

void FinishScope(frmImage& form, ScopeWork& w)
{
    const QImage result = w.result();
    if (w.scope == Scope::WholeImage) {
        // picsource keeps the copy S2 gave it; the next command offers it
        // back for its result.
        form.PicMerge->setPicture(result);
    } else {
        // The write-backs read the holder, not `w`, so it must take the result first.
        form.SelHolder->setPicture(result);
        if (w.scope == Scope::Rectangle)
            WriteBackRect(form);
        else if (w.family == Family::ColourStep)
            WriteBackFreeStep(form, w.outline);
        else
            WriteBackFree(form);
    }
    ViewRefresh(form);
    form.Backup();
}

void WriteBackRect(frmImage& form)
{
    form.SelectShape->hide();
    const orv::gdi::Surface& holder = form.SelHolder->surface();
    // The Select fields are used without dividing by the zoom factor, unlike the box in
    // WriteBackFree; halves go to the even pixel, so 10.5 becomes 10.
    orv::gdi::stretchBlt(form.PicMerge->surface(), whole(form.SelectLeft), whole(form.SelectTop),
                         whole(form.Selectwidth), whole(form.Selectheight), holder, 0, 0, holder.width(),
                         holder.height(), orv::gdi::SRCCOPY, orv::gdi::COLORONCOLOR);
    form.PicMerge->refresh();
    form.PicSelect->hide();
    form.selecting = false;
    toolState().SelPasted = false;
    mainWindow().setCutCopyEnabled(false);
}

void WriteBackFree(frmImage& form)
{
    PictureBox* fs = form.PicFreeSelect;
    const double f = form.factor;
    const orv::gdi::Surface& holder = form.SelHolder->surface();
    // The box is measured in zoomed view units: at factor 2 a left edge of 100 lands on image
    // pixel 50.
    orv::gdi::transparentBlt(form.Pic1BU->surface(), imagePixels(geo::Left(fs), f), imagePixels(geo::Top(fs), f),
                             imagePixels(geo::Width(fs), f), imagePixels(geo::Height(fs), f), holder, 0, 0,
                             holder.width(), holder.height(), SelectionKey);
    form.PicMerge->setPicture(form.Pic1BU->image());
    fs->hide();
    fs->clearPicture();
    toolState().SelPasted = false;
    mainWindow().Pb().setValue(0);
}

void WriteBackFreeStep(frmImage& form, const QImage& outline)
{
    ProgressBar& pb = mainWindow().Pb();
    PictureBox* fs = form.PicFreeSelect;
    pb.setMax(static_cast<float>(geo::Width(fs)));
    QImage& holder = form.SelHolder->image();
    const int w = std::min(holder.width(), outline.width()), h = std::min(holder.height(), outline.height());
    // Alpha is masked out of the comparison below: colour alone decides whether a pixel lies
    // outside the outline.
    const QRgb key = orv::gdi::Surface::toNative(SelectionKey);
    const double perColumn = w > 0 ? geo::Width(fs) / w : 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            if ((outline.pixel(x, y) & 0xFFFFFFu) == (key & 0xFFFFFFu))
                holder.setPixel(x, y, key);
        // Progress moves every 64 columns and at the last one: for w = 200 at x = 64, 128, 192 and
        // 199, the last reaching the full box width.
        if (x > 0 && (x % 64 == 0 || x == w - 1) && pb.Max() > pb.Value())
            pb.setValue(static_cast<float>(std::min<double>(pb.Max(), (x + 1) * perColumn)));
    }
    WriteBackFree(form);
}

void ViewRefresh(frmImage& form) { form.Image1->setPicture(form.PicMerge->image()); }

void RefitImageWindow(frmImage& form)
{
    if (form.WindowState() != vbNormal)
        return;
    const bool rulers = toolState().RulersOn;
    // 400 x 300 pixels at 15 twips, without rulers, give 6120 x 4920 twips; the zoom factor plays
    // no part.
    const double w = orv::units::twipsPerPixelX() * form.PicMerge->scaleWidth()
        + (rulers ? layout::kLeftRulerTwips : 0) + 120;
    const double h = orv::units::twipsPerPixelY() * form.PicMerge->scaleHeight()
        + (rulers ? layout::kTopRulerTwips : 0) + 420;
    form.setWidth(w);
    form.setHeight(h);
}

void SizeViewToPicture(frmImage& form)
{
    const double w = form.factor * form.PicMerge->scaleWidth(), h = form.factor * form.PicMerge->scaleHeight();
    geo::resize(form.PicBG, w, h);
    geo::resize(form.Image1, w, h);
}

bool CommitFloatingFree(frmImage& form)
{
    if (form.PicFreeSelect->isHidden())
        return false;
    // This hides the box, so a later ScopeOf no longer finds a free-form selection.
    WriteBackFree(form);
    ViewRefresh(form);
    return true;
}

} // namespace zuvov
