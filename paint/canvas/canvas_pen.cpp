#include "canvas/canvas_pen.h"

#include "document/frm_image.h"
#include "document/shape_control.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include <cmath>

namespace zuvov {

TipOffsets tipOffsets(int penTip, int l)
{
    switch (penTip) {
    case 1: return {-l, -l, l, l};   // left slash
    case 2: return {-l, l, l, -l};   // right slash
    case 3: return {l, 0, -l, 0};    // horizontal bar
    case 4: return {0, l, 0, -l};    // vertical bar
    default: return {};              // round
    }
}

namespace {

// Image pixel of a view coordinate.
int imagePx(double v, double f) { return static_cast<int>(std::floor(v / f)); }

class LineTools : public CanvasTool {
public:
    bool tracksChanges() const override { return true; }

protected:
    // The last point becomes the image pixel under a view position.
    static void anchor(CanvasContext& c, double x, double y)
    {
        c.form().sx = imagePx(x, c.factor());
        c.form().sy = imagePx(y, c.factor());
    }

    // A stroke's move: the dot at the new point for a round tip, the segment
    // from the last point offset by the tip, and the new point kept.
    static void strokeTo(CanvasContext& c, double x, double y, bool dot, orv::OleColor color, TipOffsets o = {})
    {
        frmImage& w = c.form();
        const int px = imagePx(x, c.factor()), py = imagePx(y, c.factor());
        if (dot)
            c.pset(px, py, color);
        c.line(w.sx + o.x1, w.sy + o.y1, px + o.x2, py + o.y2, color);
        w.sx = px;
        w.sy = py;
    }
};

class PenTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        const double f = c.factor();
        const int tip = toolState().PenTip;
        const TipOffsets o = tipOffsets(tip, tip == 0 ? 0 : c.settings().tipLength());
        w.TipX1 = o.x1;
        w.TipY1 = o.y1;
        w.TipX2 = o.x2;
        w.TipY2 = o.y2;
        if (tip < 1 || tip > 4) {
            anchor(c, x, y);
            // The dot shows with the first move or the release.
            c.pset(w.sx, w.sy, w.curdrawcolor);
            return false;
        }
        // At the press the tip spans L view pixels each way.
        c.line((x + w.TipX1) / f, (y + w.TipY1) / f, (x + w.TipX2) / f, (y + w.TipY2) / f, w.curdrawcolor);
        anchor(c, x, y);
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        // On moves the tip offsets are image pixels.
        frmImage& w = c.form();
        const int tip = toolState().PenTip;
        strokeTo(c, x, y, tip < 1 || tip > 4, w.curdrawcolor, {w.TipX1, w.TipY1, w.TipX2, w.TipY2});
        return true;
    }
};

class EraserTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        anchor(c, x, y);
        frmImage& w = c.form();
        c.pset(w.sx, w.sy, w.PicMerge->backColor());
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        strokeTo(c, x, y, true, c.form().PicMerge->backColor());
        return true;
    }
};

// The rubber band's second end follows the pointer.
bool stretchBand(ShapeControl* band, double x, double y)
{
    band->setLine(band->X1(), band->Y1(), x, y);
    band->show();
    return true;
}

class LineTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        anchor(c, x, y);
        frmImage& w = c.form();
        w.Line1->setLine(x, y, x, y);
        w.Line1->show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override { return stretchBand(c.form().Line1, x, y); }

    void release(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        w.Line1->setLine(w.Line1->X1(), w.Line1->Y1(), x, y);
        w.Line1->hide();
        c.line(w.sx, w.sy, imagePx(x, c.factor()), imagePx(y, c.factor()), w.curdrawcolor);
    }
};

class PolylineTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        const double f = c.factor();
        if (w.curpoly) {
            anchor(c, x, y);
            w.curpoly = false;
        }
        w.Line1->setLine(w.sx * f, w.sy * f, x, y);
        w.Line1->show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override { return stretchBand(c.form().Line1, x, y); }

    void release(CanvasContext& c, double x, double y) override
    {
        frmImage& w = c.form();
        w.Line1->hide();
        const int px = imagePx(x, c.factor()), py = imagePx(y, c.factor());
        c.line(w.sx, w.sy, px, py, w.curdrawcolor);
        w.sx = px;
        w.sy = py;
    }
};

} // namespace

std::unique_ptr<CanvasTool> makePenTool() { return std::make_unique<PenTool>(); }
std::unique_ptr<CanvasTool> makeEraserTool() { return std::make_unique<EraserTool>(); }
std::unique_ptr<CanvasTool> makeLineTool() { return std::make_unique<LineTool>(); }
std::unique_ptr<CanvasTool> makePolylineTool() { return std::make_unique<PolylineTool>(); }

} // namespace zuvov
