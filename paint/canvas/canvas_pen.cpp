#include "canvas/canvas_pen.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"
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
        c.sx() = imagePx(x, c.factor());
        c.sy() = imagePx(y, c.factor());
    }

    // A stroke's move: the dot at the new point for a round tip, the segment
    // from the last point offset by the tip, and the new point kept.
    static void strokeTo(CanvasContext& c, double x, double y, bool dot, orv::OleColor color, TipOffsets o = {})
    {
        const int px = imagePx(x, c.factor()), py = imagePx(y, c.factor());
        if (dot)
            c.pset(px, py, color);
        c.line(c.sx() + o.x1, c.sy() + o.y1, px + o.x2, py + o.y2, color);
        c.sx() = px;
        c.sy() = py;
    }
};

class PenTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        const double f = c.factor();
        const int tip = toolState().PenTip;
        const TipOffsets o = tipOffsets(tip, tip == 0 ? 0 : c.settings().tipLength());
        c.tip(0) = o.x1;
        c.tip(1) = o.y1;
        c.tip(2) = o.x2;
        c.tip(3) = o.y2;
        if (tip < 1 || tip > 4) {
            anchor(c, x, y);
            // The dot shows with the first move or the release.
            c.pset(c.sx(), c.sy(), c.curdrawcolor());
            return false;
        }
        // At the press the tip spans L view pixels each way.
        c.line((x + c.tip(0)) / f, (y + c.tip(1)) / f, (x + c.tip(2)) / f, (y + c.tip(3)) / f, c.curdrawcolor());
        anchor(c, x, y);
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        // On moves the tip offsets are image pixels.
        const int tip = toolState().PenTip;
        strokeTo(c, x, y, tip < 1 || tip > 4, c.curdrawcolor(), {c.tip(0), c.tip(1), c.tip(2), c.tip(3)});
        return true;
    }
};

class EraserTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        anchor(c, x, y);
        c.pset(c.sx(), c.sy(), c.PicMerge().backColor());
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override
    {
        strokeTo(c, x, y, true, c.PicMerge().backColor());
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
        c.Line1().setLine(x, y, x, y);
        c.Line1().show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override { return stretchBand(&c.Line1(), x, y); }

    void release(CanvasContext& c, double x, double y) override
    {
        c.Line1().setLine(c.Line1().X1(), c.Line1().Y1(), x, y);
        c.Line1().hide();
        c.line(c.sx(), c.sy(), imagePx(x, c.factor()), imagePx(y, c.factor()), c.curdrawcolor());
    }
};

class PolylineTool : public LineTools {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        const double f = c.factor();
        if (c.curpoly()) {
            anchor(c, x, y);
            c.curpoly() = false;
        }
        c.Line1().setLine(c.sx() * f, c.sy() * f, x, y);
        c.Line1().show();
        return true;
    }

    bool move(CanvasContext& c, double x, double y) override { return stretchBand(&c.Line1(), x, y); }

    void release(CanvasContext& c, double x, double y) override
    {
        c.Line1().hide();
        const int px = imagePx(x, c.factor()), py = imagePx(y, c.factor());
        c.line(c.sx(), c.sy(), px, py, c.curdrawcolor());
        c.sx() = px;
        c.sy() = py;
    }
};

} // namespace

std::unique_ptr<CanvasTool> makePenTool() { return std::make_unique<PenTool>(); }
std::unique_ptr<CanvasTool> makeEraserTool() { return std::make_unique<EraserTool>(); }
std::unique_ptr<CanvasTool> makeLineTool() { return std::make_unique<LineTool>(); }
std::unique_ptr<CanvasTool> makePolylineTool() { return std::make_unique<PolylineTool>(); }

} // namespace zuvov
