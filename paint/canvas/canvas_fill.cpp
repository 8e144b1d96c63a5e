#include "canvas/canvas_fill.h"

#include "canvas/tool_pointers.h"

#include "document/main_window_services.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "forms/picture_box.h"
#include "gdi/gdi.h"

#include <cmath>

namespace zuvov {

namespace {

using orv::OleColor;

bool floodWith(orv::forms::PictureBox& picture, OleColor seed, int style, double x, double y, OleColor fill)
{
    orv::gdi::DC& dc = picture.dc();
    const int px = orv::basic::CLng(x), py = orv::basic::CLng(y);
    bool changed = false;
    // An area already in the fill colour would come out the same.
    if (seed != orv::gdi::CLR_INVALID && dc.GetPixel(px, py) == seed && orv::translateColor(fill) != seed) {
        dc.setBrushStyle(style == 0 ? orv::gdi::BS_SOLID : orv::gdi::BS_HOLLOW);
        dc.setBrushColor(fill);
        changed = dc.ExtFloodFill(px, py, seed, orv::gdi::FLOODFILLSURFACE);
    }
    dc.setBrushStyle(orv::gdi::BS_HOLLOW);
    return changed;
}

// The integer part towards minus infinity of a view length in image pixels.
int intPx(double v, double f) { return static_cast<int>(std::floor(v / f)); }

// The fill's seed lies at the bucket's tip, 14 view pixels left of and 16
// below the pointer.
constexpr double kFillTipX = -14, kFillTipY = 16;
// The picker samples at the dropper's tip, 16 left and 14 below.
constexpr double kEyeTipX = -16, kEyeTipY = 14;

class FillTool : public CanvasTool {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        const double f = c.factor();
        const int px = intPx(x + kFillTipX, f), py = intPx(y + kFillTipY, f);
        orv::forms::PictureBox& picture = c.PicMerge();
        const OleColor seed = picture.dc().GetPixel(px, py);
        // The view shows the picture again at the frame's refresh.
        c.releaseView();
        if (FillAt(picture, seed, 0, px, py))
            return true;
        c.showPicture();
        return false;
    }
    QCursor cursor() const override { return fillCursor(); }
};

class PickerTool : public CanvasTool {
public:
    bool press(CanvasContext&, double, double) override { return true; }
    bool tracksChanges() const override { return true; }

    void hover(CanvasContext& c, int, double x, double y) override
    {
        const double f = c.factor();
        const int px = orv::basic::CLng((x + kEyeTipX) / f), py = orv::basic::CLng((y + kEyeTipY) / f);
        const OleColor color = c.dc().GetPixel(px, py);
        // Outside the picture the preview and the label keep their colour.
        if (color == orv::gdi::CLR_INVALID)
            return;
        MainWindowServices& mw = mainWindow();
        mw.setPreviewColor(color);
        mw.writeColorLabel(color);
    }

    void release(CanvasContext& c, double, double) override
    {
        MainWindowServices& mw = mainWindow();
        const OleColor color = mw.previewColor();
        c.curdrawcolor() = color;
        mw.setCurrentColor(color);
        mw.txtRGB(color);
        mw.writeColorLabel(color);
        if (!toolState().LockColors)
            mw.loadselected();
    }

    QCursor cursor() const override { return eyeCursor(); }
};

class MagnifierTool : public CanvasTool {
public:
    bool press(CanvasContext& c, double x, double y) override
    {
        step(c, x, y, true);
        return false;
    }
    bool rightPress(CanvasContext& c, double x, double y) override
    {
        step(c, x, y, false);
        return true;
    }
    QCursor cursor() const override { return magCursor(); }

private:
    static void step(CanvasContext& c, double x, double y, bool in)
    {
        ToolState& ts = toolState();
        // The pressed spot's share of the view, kept across the step.
        ts.ScrollRatioV = (c.viewHeight() + 1) / (y + 1);
        ts.ScrollRatioH = (c.viewWidth() + 1) / (x + 1);
        c.zoomStep(in, ts.ScrollRatioV, ts.ScrollRatioH);
    }
};

} // namespace

bool FillAt(orv::forms::PictureBox& picture, OleColor seed, int style, double x, double y)
{
    return floodWith(picture, seed, style, x, y, toolSettings().currentColor());
}

bool FillMaskBlack(orv::forms::PictureBox& picture, OleColor seed, int style, double x, double y)
{
    return floodWith(picture, seed, style, x, y, orv::RGB(0, 0, 0));
}

std::unique_ptr<CanvasTool> makeFillTool() { return std::make_unique<FillTool>(); }
std::unique_ptr<CanvasTool> makePickerTool() { return std::make_unique<PickerTool>(); }
std::unique_ptr<CanvasTool> makeMagnifierTool() { return std::make_unique<MagnifierTool>(); }

} // namespace zuvov
