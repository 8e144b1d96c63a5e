/*
 * Keeps a form's zoom level, its factor and the shared menu marks in step, and resizes the view to
 * match. SetZoomFactor turns the level into a factor and updates the menus but moves nothing on
 * screen. ZoomStep builds on it and carries out a whole step, while AdjustAfterZoom expects the
 * view to be resized already and ToolState::ZoomRatio to hold the ratio of that change.
 */
#include "document/zoom.h"

#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "forms/update_lock.h"

#include <algorithm>
#include <cmath>

namespace zuvov {

double factorOfLevel(int level)
{
    level = std::clamp(level, 0, 30);
    if (level == 0)
        return 1.0 / 16;
    // Level 14 gives 1/2 and level 1 gives 1/15; above 15 the factor is a whole number, so level
    // 16 gives 2 and level 30 gives 16.
    if (level < 15)
        return 1.0 / (16 - level);
    if (level == 15)
        return 1;
    return level - 14;
}

void ZoomMenus::show(int level)
{
    zoomIn.fill(false);
    zoomOut.fill(false);
    level = std::clamp(level, 0, 30);
    if (level < 15) {
        // The index is the distance from 1:1, so level 14 marks entry 1 and level 0 marks entry
        // 15.
        zoomOut[15 - level] = true;
        actualEnabled = true;
    } else if (level == 15) {
        zoomIn[0] = zoomOut[0] = true;
        actualEnabled = false;
    } else {
        zoomIn[level - 15] = true;
        actualEnabled = true;
    }
    emit changed();
}

ZoomMenus& zoomMenus()
{
    static ZoomMenus menus;
    return menus;
}

void SetZoomFactor(frmImage& form)
{
    // The clamped level is written back, so the form and the menus agree even after an
    // out-of-range value.
    form.factorlevel = std::clamp(form.factorlevel, 0, 30);
    form.factor = factorOfLevel(form.factorlevel);
    zoomMenus().show(form.factorlevel);
}

void SetZoomFactor()
{
    if (frmImage* form = mainWindow().activeForm())
        SetZoomFactor(*form);
}

namespace {

// The floating rectangle selection follows the view's scale, shown or not.
void scaleSelection(frmImage& form, double r)
{
    // A zero, negative or non-finite ratio would collapse or lose the selection, so it is left as
    // it was.
    if (!std::isfinite(r) || r <= 0)
        return;
    QWidget* sel = form.PicSelect;
    const double top = geo::Top(sel) * r, left = geo::Left(sel) * r;
    const double height = geo::Height(sel) * r, width = geo::Width(sel) * r;
    geo::place(sel, left, top, width, height);
    geo::place(form.PicSelectShape, 0, 0, width, height);
    geo::place(form.SelectImage, 0, 0, width, height);
}

} // namespace

void ZoomStep(frmImage& form, bool zoomIn)
{
    const double oldExact = geo::Width(form.Image1);
    // The old width must be read before the view is resized below, or the ratio would come out as
    // 1.
    const double oldWidth = orv::basic::roundHalfEven(oldExact);
    if ((zoomIn && form.factorlevel >= 30) || (!zoomIn && form.factorlevel <= 0))
        return;
    orv::forms::UpdateLock lock(form.PicFrame);
    const double oldFactor = form.factor;
    form.factorlevel += zoomIn ? 1 : -1;
    SetZoomFactor(form);
    // The size comes from the picture itself and not from the previous view, so repeated steps add
    // up no rounding error.
    const float w = static_cast<float>(form.PicMerge->scaleWidth() * form.factor);
    const float h = static_cast<float>(form.PicMerge->scaleHeight() * form.factor);
    geo::resize(form.Image1, w, h);
    geo::resize(form.PicBG, geo::Width(form.Image1), geo::Height(form.Image1));
    // A view that rounds to no pixels at all (a tiny picture at 1:16) has no
    // width to compare with; the factors say the same.
    const double r = oldWidth > 0 ? geo::Width(form.Image1) / oldWidth : form.factor / oldFactor;
    scaleSelection(form, r);
    form.canvas().viewScaled(form.factor / oldFactor);
    form.Picsize();
}

void AdjustAfterZoom(frmImage& form)
{
    scaleSelection(form, toolState().ZoomRatio);
    // A frame of 500 with a 600-pixel view at -400 ends at 200, so the view moves to -100 and the
    // bar to 100. The second test runs last and overrules the first: a view smaller than the frame
    // goes to 0.
    auto fit = [](double frame, double pos, double size, auto setPos, auto setBar) {
        if (pos + size < frame) {
            pos = frame - size;
            setPos(pos);
            if (pos < 0)
                setBar(geo::pixel(-pos));
        }
        if (size < frame)
            setPos(0);
    };
    QWidget* bg = form.PicBG;
    fit(geo::Width(form.PicFrame), geo::Left(bg), geo::Width(bg), [bg](double v) { geo::setLeft(bg, v); },
        [&form](int v) { form.setHSValue(v); });
    fit(geo::Height(form.PicFrame), geo::Top(bg), geo::Height(bg), [bg](double v) { geo::setTop(bg, v); },
        [&form](int v) { form.setVSValue(v); });
}

void AdjustAfterZoom()
{
    if (frmImage* form = mainWindow().activeForm())
        AdjustAfterZoom(*form);
}

} // namespace zuvov
