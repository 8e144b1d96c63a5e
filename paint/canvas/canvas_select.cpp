#include "canvas/canvas_select.h"

#include "canvas/floating_items.h"
#include "document/frm_image.h"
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
        frmImage& w = c.form();
        const double f = c.factor();
        w.selecting = true;
        w.SelX = geo::pixel(snapped(x, f));
        w.SelY = geo::pixel(snapped(y, f));
        w.sx = w.SelX;
        w.sy = w.SelY;
        geo::place(w.SelectShape, snapped(x, f), snapped(y, f), 0, 0);
        w.SelectShape->show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        const double f = c.factor();
        const double X = snapped(x, f), Y = snapped(y, f);
        ShapeControl* band = w.SelectShape;
        if (X > w.SelX) {
            geo::setWidth(band, X - w.SelX);
            geo::setLeft(band, w.sx);
        } else {
            geo::setWidth(band, w.SelX - X);
            geo::setLeft(band, geo::Left(w.Image1) + X);
        }
        if (Y > w.SelY) {
            geo::setHeight(band, Y - w.SelY);
            geo::setTop(band, w.sy);
        } else {
            geo::setHeight(band, w.SelY - Y);
            geo::setTop(band, geo::Top(w.Image1) + Y);
        }
        band->show();
        band->update();
        return true;
    }

    void release(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        ShapeControl* band = w.SelectShape;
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
        geo::place(w.PicSelect, bl, bt, bw, bh);
        const double f = c.factor();
        w.SelectLeft = bl / f;
        w.SelectTop = bt / f;
        w.Selectwidth = bw / f;
        w.Selectheight = bh / f;
        CopySelection(w, w.PicMerge, w.SelHolder);
        geo::place(w.SelectImage, 0, 0, bw, bh);
        w.SelectImage->setPicture(w.SelHolder->image());
        geo::place(w.PicSelectShape, 0, 0, bw, bh);
        w.PicSelect->show();
        w.PicSelect->raise();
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
        frmImage& w = c.form();
        const double f = c.factor();
        w.PicMask->resize(w.PicMerge->size());
        w.Pic1BU->setPicture(w.PicMerge->image());
        const int px = int(std::floor(x / f)), py = int(std::floor(y / f));
        w.LassoLeft = w.LassoRight = px;
        w.LassoTop = w.LassoBottom = py;
        DC& dc = c.dc();
        dc.SetROP2(orv::gdi::R2_NOT);
        dc.setPenStyle(orv::gdi::PS_DOT);
        dc.setPenWidth(1);
        c.line(px, py, px, py, 0);
        // The mask keeps a white ground whatever the picture's back colour,
        // so that black stays the outline and the outside only.
        w.PicMask->setBackColor(orv::RGB(255, 255, 255));
        w.PicMask->cls();
        DC& mask = w.PicMask->dc();
        mask.SetROP2(orv::gdi::R2_COPYPEN);
        mask.setPenStyle(orv::gdi::PS_SOLID);
        mask.setPenWidth(1);
        mask.Line(px, py, px, py, orv::RGB(0, 0, 0));
        w.sx = w.LassoX = px;
        w.sy = w.LassoY = py;
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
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
        c.line(w.sx, w.sy, px, py, 0);
        w.PicMask->dc().Line(w.sx, w.sy, px, py, orv::RGB(0, 0, 0));
        w.sx = px;
        w.sy = py;
        return true;
    }

    void release(CanvasContext& c, double, double) override
    {
        frmImage& w = c.form();
        DC& dc = c.dc();
        if (w.SkipLasso) {
            w.SkipLasso = false;
        } else {
            toolState().FreePasted = false;
            c.line(w.sx, w.sy, w.LassoX, w.LassoY, 0);
            w.PicMask->dc().Line(w.sx, w.sy, w.LassoX, w.LassoY, orv::RGB(0, 0, 0));
            MakeSelection(w);
            if (!w.PicFreeSelect->isHidden())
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
