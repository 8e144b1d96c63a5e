#include "mainwindow/zoom_commands.h"

#include "canvas/canvas_tool.h"
#include "canvas/floating_items.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/tool_state.h"
#include "document/zoom.h"

#include "basic/basic.h"
#include "forms/update_lock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvov {

namespace {

// The view at the new factor, PicBG its size, the zoom model's adjustment,
// then scroll bars and rulers.
void relayout(frmImage& form, double oldFactor)
{
    ToolState& ts = toolState();
    const double w = form.factor * form.PicMerge->scaleWidth();
    const double h = form.factor * form.PicMerge->scaleHeight();
    geo::resize(form.Image1, w, h);
    // A view that was narrower than one pixel gives no width to compare with.
    ts.ZoomRatio = ts.ZoomOldWidth != 0 ? geo::Width(form.Image1) / ts.ZoomOldWidth : 0;
    geo::resize(form.PicBG, geo::Width(form.Image1), geo::Height(form.Image1));
    AdjustAfterZoom(form);
    // Floating text (and a free-form selection kept through Actual size)
    // follow the view as the rectangle selection does.
    if (oldFactor > 0)
        form.canvas().viewScaled(form.factor / oldFactor);
    form.Picsize();
    form.drawrulers();
}

int oldWidth(frmImage& form)
{
    // The real width: at 16:1 a picture wider than 2047 pixels gives a view
    // beyond 16 bits, and a clamped width would scale the selection wrongly.
    return orv::basic::toIntClamped(geo::Width(form.Image1), 0, std::numeric_limits<int>::max());
}

// The bar's value for the new maximum; a ratio of 0 (a bar that was hidden
// with nothing to scroll) keeps it at the top.
int scaledValue(int maximum, double ratio)
{
    if (!(ratio > 0) || !std::isfinite(ratio))
        return 0;
    return orv::basic::toIntClamped(maximum / ratio, 0, maximum);
}

} // namespace

void zoomToLevel(frmImage& form, int level)
{
    ToolState& ts = toolState();
    ToolCanvas* canvas = toolCanvasOf(form);
    if (canvas && canvas->floating().freeHoldsLiftedPixels()) {
        // Dropping it would lose the lifted pixels (Pic1BU holds the hole):
        // it is laid down where it floats, with its undo state, as a press of
        // another tool would.
        const bool skip = form.SkipLasso;
        canvas->floating().commitFree();
        form.SkipLasso = skip;
    } else if (!form.PicFreeSelect->isHidden()) {
        const orv::forms::PictureBox& saved = *form.Pic1BU;
        form.PicMerge->setPicture(saved.hasPicture() ? saved.picture() : saved.image());
        form.Image1->setPicture(form.PicMerge->image());
        form.PicFreeSelect->hide();
    }
    const bool vsShown = !form.VS->isHidden();
    const bool hsShown = !form.HS->isHidden();
    if (vsShown)
        ts.ScrollRatioV = (form.VS->maximum() + 1.0) / (form.VS->value() + 1.0);
    if (hsShown)
        ts.ScrollRatioH = (form.HS->maximum() + 1.0) / (form.HS->value() + 1.0);
    ts.ZoomOldWidth = oldWidth(form);
    orv::forms::UpdateLock lock(form.PicBG);
    const double oldFactor = form.factor;
    form.factorlevel = std::clamp(level, 0, 30);
    SetZoomFactor(form);
    relayout(form, oldFactor);
    if (!vsShown)
        ts.ScrollRatioV = form.VS->maximum();
    if (!hsShown)
        ts.ScrollRatioH = form.HS->maximum();
    form.setVSValue(scaledValue(form.VS->maximum(), ts.ScrollRatioV));
    form.setHSValue(scaledValue(form.HS->maximum(), ts.ScrollRatioH));
}

void zoomInItem(frmImage& form, int k) { zoomToLevel(form, 15 + std::clamp(k, 0, 15)); }
void zoomOutItem(frmImage& form, int k) { zoomToLevel(form, 15 - std::clamp(k, 0, 15)); }

void zoomActualSize(frmImage& form)
{
    toolState().ZoomOldWidth = oldWidth(form);
    orv::forms::UpdateLock lock(form.PicBG);
    const double oldFactor = form.factor;
    form.factorlevel = 15;
    SetZoomFactor(form);
    relayout(form, oldFactor);
}

} // namespace zuvov
