/*
 * Turns a left drag into a floating selection, as a rectangle or as a free-form outline. Press,
 * move and release each fetch the selection variables from the context again, so a gesture's state
 * lives in the form and not in the tool objects. The rectangle tool only moves a band until the
 * release, which converts the band to image pixels and copies that area out. The free tool draws
 * each lasso segment twice, into the picture for the eye and into the mask for the shape. Its
 * release closes the outline, builds the selection and puts the picture's pen back to normal.
 */
#include "canvas/canvas_select.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/shape_control.h"
#include "document/tool_state.h"

#include <cmath>

namespace zuvov {

namespace {

using orv::gdi::DC;

// A view coordinate on the zoom grid.
double snapped(double v, double f) { return std::floor(v / f) * f; }

class SelectTool : public CanvasTool {
public:
    bool tracksChanges() const override { return true; }
    QCursor cursor() const override { return QCursor(Qt::CrossCursor); }

    bool press(CanvasContext& c, double x, double y) override
    {
        SelectionVars w = c.selection();
        const double f = c.factor();
        w.selecting = true;
        // The corner goes down to the start of the zoomed pixel under the pointer: at factor 4, x
        // = 10 gives floor(2.5) * 4 = 8.
        w.SelX = geo::pixel(snapped(x, f));
        w.SelY = geo::pixel(snapped(y, f));
        c.sx() = w.SelX;
        c.sy() = w.SelY;
        geo::place(&c.SelectShape(), snapped(x, f), snapped(y, f), 0, 0);
        c.SelectShape().show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        SelectionVars w = c.selection();
        const double f = c.factor();
        const double X = snapped(x, f), Y = snapped(y, f);
        ShapeControl* band = &c.SelectShape();
        // The width is the distance from the anchor, and the left edge is whichever end lies
        // further left. With the anchor at 8 and factor 4, a pointer at 21 snaps to 20 and gives
        // width 12 from the anchor. A pointer at 3 snaps to 0 and gives width 8, with the left
        // edge at the pointer. Height and top follow the same scheme.
        if (X > w.SelX) {
            geo::setWidth(band, X - w.SelX);
            geo::setLeft(band, c.sx());
        } else {
            geo::setWidth(band, w.SelX - X);
            geo::setLeft(band, geo::Left(&c.Image1()) + X);
        }
        if (Y > w.SelY) {
            geo::setHeight(band, Y - w.SelY);
            geo::setTop(band, c.sy());
        } else {
            geo::setHeight(band, w.SelY - Y);
            geo::setTop(band, geo::Top(&c.Image1()) + Y);
        }
        band->show();
        band->update();
        return true;
    }

    void release(CanvasContext& c, double x, double y) override
    {
        SelectionVars w = c.selection();
        ShapeControl* band = &c.SelectShape();
        // The band's geometry, not the release point, decides the selection. A press without a
        // move leaves it at 0 by 0, which the test below catches even when the pointer was not on
        // a grid corner.
        const double bl = geo::Left(band), bt = geo::Top(band);
        const double bw = geo::Width(band), bh = geo::Height(band);
        // A click, or a band without an inside, selects nothing.
        if ((x == w.SelX && y == w.SelY) || bw <= 0 || bh <= 0) {
            band->hide();
            w.selecting = false;
            return;
        }
        ToolState& ts = toolState();
        ts.FreeSelection = false;
        ts.FreePasted = false;
        geo::place(&c.PicSelect(), bl, bt, bw, bh);
        const double f = c.factor();
        // From view pixels to image pixels: a band 12 wide at factor 4 selects 3 columns.
        // copySelection takes no rectangle, so these four are set before it, and SelHolder's image
        // is read only after it.
        w.SelectLeft = bl / f;
        w.SelectTop = bt / f;
        w.Selectwidth = bw / f;
        w.Selectheight = bh / f;
        c.copySelection();
        geo::place(&c.SelectImage(), 0, 0, bw, bh);
        c.SelectImage().setPicture(c.SelHolder().image());
        geo::place(&c.PicSelectShape(), 0, 0, bw, bh);
        c.PicSelect().show();
        c.PicSelect().raise();
        band->hide();
        mainWindow().setCutCopyEnabled(true);
        w.selecting = false;
    }
};

class FreeSelectTool : public CanvasTool {
public:
    bool tracksChanges() const override { return true; }

    bool press(CanvasContext& c, double x, double y) override
    {
        SelectionVars w = c.selection();
        const double f = c.factor();
        c.PicMask().resize(c.PicMerge().size());
        // The picture is kept before the first lasso point is drawn, as the lasso changes PicMerge
        // itself. The mask has the picture's size, so the same coordinates serve both.
        c.Pic1BU().setPicture(c.PicMerge().image());
        const int px = int(std::floor(x / f)), py = int(std::floor(y / f));
        // The bounds start as the single pressed pixel, so the moves only ever widen them.
        w.LassoLeft = w.LassoRight = px;
        w.LassoTop = w.LassoBottom = py;
        DC& dc = c.dc();
        // R2_NOT inverts what is already there, so the lasso shows on light and dark ground alike
        // and the colour 0 passed to line plays no part.
        dc.SetROP2(orv::gdi::R2_NOT);
        dc.setPenStyle(orv::gdi::PS_DOT);
        dc.setPenWidth(1);
        c.line(px, py, px, py, 0);
        // The mask keeps a white ground whatever the picture's back colour,
        // so that black stays the outline and the outside only.
        c.PicMask().setBackColor(orv::RGB(255, 255, 255));
        c.PicMask().cls();
        DC& mask = c.PicMask().dc();
        // Unlike the dotted line in the picture, the mask's outline is solid, so it has no gaps
        // between its inside and its outside.
        mask.SetROP2(orv::gdi::R2_COPYPEN);
        mask.setPenStyle(orv::gdi::PS_SOLID);
        mask.setPenWidth(1);
        mask.Line(px, py, px, py, orv::RGB(0, 0, 0));
        // sx and sy move on with each segment, while LassoX and LassoY keep the start for closing
        // the outline.
        c.sx() = w.LassoX = px;
        c.sy() = w.LassoY = py;
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        SelectionVars w = c.selection();
        // False tells the caller that nothing was drawn, so it skips the refresh.
        if (w.SkipLasso)
            return false;
        const double f = c.factor();
        const int px = int(std::floor(x / f)), py = int(std::floor(y / f));
        if (px > w.LassoRight)
            w.LassoRight = px;
        if (px < w.LassoLeft)
            w.LassoLeft = px;
        if (py > w.LassoBottom)
            w.LassoBottom = py;
        if (py < w.LassoTop)
            w.LassoTop = py;
        c.line(c.sx(), c.sy(), px, py, 0);
        c.PicMask().dc().Line(c.sx(), c.sy(), px, py, orv::RGB(0, 0, 0));
        c.sx() = px;
        c.sy() = py;
        return true;
    }

    void release(CanvasContext& c, double, double) override
    {
        SelectionVars w = c.selection();
        DC& dc = c.dc();
        if (w.SkipLasso) {
            w.SkipLasso = false;
        } else {
            toolState().FreePasted = false;
            // Closes the outline from the last drawn point to the start; the release position
            // itself is not used. After a press at (2, 3) and a last move to (9, 5), the segment
            // runs from (9, 5) to (2, 3).
            c.line(c.sx(), c.sy(), w.LassoX, w.LassoY, 0);
            c.PicMask().dc().Line(c.sx(), c.sy(), w.LassoX, w.LassoY, orv::RGB(0, 0, 0));
            c.makeSelection();
            // Cut and copy are enabled only if makeSelection left a visible selection.
            if (!c.PicFreeSelect().isHidden())
                mainWindow().setCutCopyEnabled(true);
            toolState().FreeSelection = true;
        }
        // Whatever happened, the next stroke of any tool draws with the
        // normal pen.
        dc.SetROP2(orv::gdi::R2_COPYPEN);
        dc.setPenStyle(orv::gdi::PS_SOLID);
    }
};

} // namespace

std::unique_ptr<CanvasTool> makeSelectTool() { return std::make_unique<SelectTool>(); }
std::unique_ptr<CanvasTool> makeFreeSelectTool() { return std::make_unique<FreeSelectTool>(); }

} // namespace zuvov
