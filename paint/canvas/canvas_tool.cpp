/*
 * Routes the mouse events of the picture view to the current tool and brings what the tools draw
 * to the screen. ToolCanvas finds the tool by its number, sets pen and colour before each press,
 * and lets a pending text or floating selection use up the press first. The tools reach the form's
 * controls and variables through FormCanvasContext. Their drawing gathers in a dirty rectangle,
 * which refresh copies into the view's own image during a stroke. Most releases then show the
 * whole picture again and push an undo state.
 */
#include "canvas/canvas_tool.h"

#include "canvas/canvas_brush.h"
#include "canvas/canvas_fill.h"
#include "canvas/canvas_pen.h"
#include "canvas/canvas_select.h"
#include "canvas/canvas_shapes.h"
#include "canvas/floating_items.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "document/zoom.h"

#include "basic/basic.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zuvov {

namespace {

// The pointer tool: nothing of its own; the frame still pushes an undo state
// at every release.
class PointerTool : public CanvasTool {
public:
    // True asks for a refresh, but as the tool tracks its changes and reports none, that refresh
    // has nothing to do.
    bool press(CanvasContext&, double, double) override { return true; }
    bool tracksChanges() const override { return true; }
};

std::map<int, CanvasToolFactory>& registry()
{
    // Built at the first call, so registerCanvasTool also works from the static initialisers of
    // other source files.
    static std::map<int, CanvasToolFactory> tools = {
        {tool::Pointer, [] { return std::make_unique<PointerTool>(); }},
        {tool::Select, makeSelectTool},
        {tool::FreeSelect, makeFreeSelectTool},
        {tool::Pen, makePenTool},
        {tool::Eraser, makeEraserTool},
        {tool::Line, makeLineTool},
        {tool::Polyline, makePolylineTool},
        {tool::Fill, makeFillTool},
        {tool::Shapes, makeShapesTool},
        {tool::ColorShift, makeColorShiftTool},
        {tool::Picker, makePickerTool},
        {tool::Magnifier, makeMagnifierTool},
    };
    return tools;
}

} // namespace

// Replaces an earlier entry with the same number. A canvas that has already made its tool for that
// number keeps the old one, as toolFor looks in its own map first.
void registerCanvasTool(int curTool, CanvasToolFactory factory) { registry()[curTool] = std::move(factory); }

// Keeps the drawing colour distinct from the back colour, which setPressState also stores as the
// transparent colour. If the two are equal, red is shifted by 4: red 100 becomes 104 and red 255
// becomes 251. The limit of 251 keeps the sum within 255, so it never carries into green, the next
// byte up.
orv::OleColor pressDrawColor(orv::OleColor current, orv::OleColor back)
{
    if (current != back)
        return current;
    // The back colour as drawn, so that a system colour gets a real neighbour.
    const orv::OleColor c = orv::translateColor(back);
    return orv::redOf(c) <= 251 ? c + 4 : c - 4;
}

// ---- context ---------------------------------------------------------------

double FormCanvasContext::factor() const { return form_.factor; }

orv::forms::PictureBox& FormCanvasContext::PicMerge() { return *form_.PicMerge; }
orv::forms::PictureBox& FormCanvasContext::Pic1BU() { return *form_.Pic1BU; }
orv::forms::PictureBox& FormCanvasContext::PicMask() { return *form_.PicMask; }
orv::forms::PictureBox& FormCanvasContext::SelHolder() { return *form_.SelHolder; }
orv::forms::StretchImage& FormCanvasContext::Image1() { return *form_.Image1; }
ShapeControl& FormCanvasContext::ShSquare() { return *form_.ShSquare; }
ShapeControl& FormCanvasContext::Line1() { return *form_.Line1; }
ShapeControl& FormCanvasContext::SelectShape() { return *form_.SelectShape; }

orv::forms::PictureBox& FormCanvasContext::PicSelect() { return *form_.PicSelect; }
orv::forms::StretchImage& FormCanvasContext::SelectImage() { return *form_.SelectImage; }
ShapeControl& FormCanvasContext::PicSelectShape() { return *form_.PicSelectShape; }
orv::forms::PictureBox& FormCanvasContext::PicFreeSelect() { return *form_.PicFreeSelect; }

SelectionVars FormCanvasContext::selection()
{
    frmImage& w = form_;
    // The values are matched by position, so their order must follow SelectionVars. The tools
    // write through the result and read the values back in a later call.
    return {w.SelX,      w.SelY,      w.selecting,  w.SelectLeft, w.SelectTop,   w.Selectwidth, w.Selectheight,
            w.LassoX,    w.LassoY,    w.LassoLeft,  w.LassoTop,   w.LassoRight,  w.LassoBottom, w.SkipLasso};
}

void FormCanvasContext::copySelection() { CopySelection(form_, form_.PicMerge, form_.SelHolder); }
void FormCanvasContext::makeSelection() { MakeSelection(form_); }

// Each ratio divides the bar's maximum to give its new position: a maximum of 200 and a ratio of 4
// scroll to 50. A zero, negative or non-finite ratio scrolls to 0. The bars are read only after
// the zoom step and Picsize, so that the ratio meets their new state, and a hidden bar is left
// alone.
void FormCanvasContext::zoomStep(bool in, double ratioV, double ratioH)
{
    ZoomStep(form_, in);
    form_.drawrulers();
    form_.Picsize();
    auto value = [](const QScrollBar* bar, double ratio) {
        if (!std::isfinite(ratio) || ratio <= 0)
            return 0;
        return orv::basic::toIntClamped(std::floor(bar->maximum() / ratio), 0, bar->maximum());
    };
    if (!form_.VS->isHidden())
        form_.setVSValue(value(form_.VS, ratioV));
    if (!form_.HS->isHidden())
        form_.setHSValue(value(form_.HS, ratioH));
}

double FormCanvasContext::viewWidth() const { return geo::Width(form_.Image1); }
double FormCanvasContext::viewHeight() const { return geo::Height(form_.Image1); }

void FormCanvasContext::Backup() { form_.Backup(); }

// These are references into the form, so what a press stores is still there for the moves and the
// release that follow.
int& FormCanvasContext::sx() { return form_.sx; }
int& FormCanvasContext::sy() { return form_.sy; }
orv::OleColor& FormCanvasContext::curdrawcolor() { return form_.curdrawcolor; }
bool& FormCanvasContext::curpoly() { return form_.curpoly; }

int& FormCanvasContext::tip(int index)
{
    switch (index) {
    case 0: return form_.TipX1;
    case 1: return form_.TipY1;
    case 2: return form_.TipX2;
    // Any index other than 0 to 2 ends up at TipY2.
    default: return form_.TipY2;
    }
}

ToolSettings& CanvasContext::settings() const { return toolSettings(); }

orv::gdi::DC& CanvasContext::dc() { return PicMerge().dc(); }

void CanvasContext::pset(double x, double y, orv::OleColor c)
{
    orv::gdi::DC& d = dc();
    d.PSet(x, y, c);
    // The margin is the pen width but at least 1, so the area covers the dot however it is
    // centred: width 3 marks 7 by 7 pixels.
    const int w = std::max(1, d.pen().width);
    const int px = geo::pixel(x), py = geo::pixel(y);
    touched(QRect(px - w, py - w, 2 * w + 1, 2 * w + 1));
}

void CanvasContext::line(double x1, double y1, double x2, double y2, orv::OleColor c)
{
    orv::gdi::DC& d = dc();
    d.Line(x1, y1, x2, y2, c);
    // One pixel more than for a dot, to take in the line's ends and rounding. The ends are sorted
    // first, as a stroke may run in any direction: (10, 5) to (2, 5) with width 1 marks columns 0
    // to 12 and rows 3 to 7.
    const int w = std::max(1, d.pen().width) + 1;
    const int l = geo::pixel(std::min(x1, x2)), r = geo::pixel(std::max(x1, x2));
    const int t = geo::pixel(std::min(y1, y2)), b = geo::pixel(std::max(y1, y2));
    touched(QRect(QPoint(l - w, t - w), QPoint(r + w, b + w)));
}

void CanvasContext::touched(const QRect& r) { dirty_ |= r; }

void FormCanvasContext::showPicture()
{
    // Without view_ the next partial refresh finds a size mismatch and starts from a new copy. The
    // dirty area is dropped because the whole picture is shown.
    view_ = QImage();
    dirty_ = QRect();
    form_.Image1->setPicture(form_.PicMerge->image());
}

// Drops both view_ and the image held by the view, which stays empty until the picture is shown
// again.
void FormCanvasContext::releaseView()
{
    view_ = QImage();
    dirty_ = QRect();
    form_.Image1->setPicture(QImage());
}

void FormCanvasContext::refresh(bool all)
{
    if (all) {
        showPicture();
        return;
    }
    // A tool that only moved a rubber band has marked nothing, so no pixels are copied.
    if (dirty_.isEmpty())
        return;
    if (!partialRefresh())
        showPicture();
}

// True means the view is up to date or nothing visible changed; false means the caller must show
// the whole picture. The copying below needs 4 bytes per pixel, and the scaling needs a stretched
// view with a real size.
bool FormCanvasContext::partialRefresh()
{
    const QImage& pic = std::as_const(*form_.PicMerge).image();
    orv::forms::StretchImage* view = form_.Image1;
    if (pic.isNull() || pic.format() != QImage::Format_RGB32 || !view->stretch() || view->width() <= 0
        || view->height() <= 0)
        return false;
    // The data pointers tell whether the view still shows view_; if another image was set
    // meanwhile, writing into view_ would change nothing on screen. The new copy already holds all
    // drawing so far, so the dirty area can go.
    if (view_.size() != pic.size() || view->picture().constBits() != view_.constBits()) {
        // Start of a piecewise stroke: the view gets a copy of its own, so
        // that drawing on PicMerge never has to copy the whole picture.
        view_ = pic.copy();
        view->setPicture(view_);
        dirty_ = QRect();
        return true;
    }
    // Tools may mark areas beyond the edges, and without this clipping memcpy would run outside
    // the image rows.
    const QRect r = dirty_ & pic.rect();
    dirty_ = QRect();
    if (r.isEmpty())
        return true;
    // view_ is shared only with the view, which paints from it later: write
    // the changed rows in place rather than detaching a full copy.
    auto* dst = const_cast<uchar*>(view_.constBits());
    const qsizetype bpl = view_.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(dst + y * bpl + qsizetype(r.left()) * 4, pic.constScanLine(y) + qsizetype(r.left()) * 4,
                    size_t(r.width()) * 4);
    // Widget pixel x shows source column floor(x * sw / dw).
    const double sx = double(view->width()) / pic.width(), sy = double(view->height()) / pic.height();
    const int x0 = int(std::floor(r.left() * sx)) - 1, x1 = int(std::ceil((r.right() + 1) * sx)) + 1;
    const int y0 = int(std::floor(r.top() * sy)) - 1, y1 = int(std::ceil((r.bottom() + 1) * sy)) + 1;
    view->update(QRect(QPoint(x0, y0), QPoint(x1, y1)));
    return true;
}

// ---- the frame ---------------------------------------------------------------

ToolCanvas::ToolCanvas(frmImage& form)
    : form_(form), ctx_(form), marks_(form), floating_(std::make_unique<FloatingItems>(form, &ctx_))
{
}

// Defined here, where FloatingItems is a complete type, as its unique_ptr needs for deletion.
ToolCanvas::~ToolCanvas() = default;

// Makes a tool at its first use and keeps it as long as the canvas, so any state in a tool object
// outlasts a gesture. A number without a usable factory gives null, which the handlers check for.
CanvasTool* ToolCanvas::toolFor(int curTool)
{
    auto it = tools_.find(curTool);
    if (it != tools_.end())
        return it->second.get();
    const auto& reg = registry();
    const auto maker = reg.find(curTool);
    if (maker == reg.end() || !maker->second)
        return nullptr;
    return (tools_[curTool] = maker->second()).get();
}

void ToolCanvas::setPressState()
{
    form_.PicMerge->dc().setPenWidth(toolSettings().drawThickness());
    // The transparent colour comes first, because the drawing colour is chosen to differ from it.
    form_.curtranscolor = form_.PicMerge->backColor();
    form_.curdrawcolor = pressDrawColor(toolSettings().currentColor(), form_.curtranscolor);
}

void ToolCanvas::Image1_MouseDown(int button, int, float px, float py)
{
    const double x = px, y = py;
    setPressState();
    consumed_ = Consumed::No;
    const int t = toolState().CurTool;
    CanvasTool* tool = toolFor(t);
    bool refresh = true;
    if (button == 1) {
        // The magnifier comes before the floating items are committed, so zooming leaves them
        // floating.
        if (t == tool::Magnifier) {
            if (tool)
                tool->press(ctx_, x, y);
            return;
        }
        form_.SkipLasso = false;
        // Printing a text or committing a free-form selection uses up the press: the tool gets no
        // press, and consumed_ keeps the later moves and the release from it too. Committing a
        // rectangle does not, so the same press goes on to start a stroke.
        if (floating_->printText()) {
            consumed_ = Consumed::ByText;
            return;
        }
        floating_->commitRect();
        if (floating_->commitFree()) {
            consumed_ = Consumed::ByFreeForm;
            return;
        }
        if (tool)
            refresh = tool->press(ctx_, x, y);
    } else if (button == 2 && tool && tool->rightPress(ctx_, x, y)) {
        return;
    }
    // A tool that tracks its changes has only its dirty area refreshed; otherwise the whole
    // picture is shown.
    if (refresh)
        ctx_.refresh(!tool || !tool->tracksChanges());
}

void ToolCanvas::Image1_MouseMove(int button, int shift, float px, float py)
{
    const double x = std::floor(px), y = std::floor(py);
    marks_.Image1_MouseMove(button, shift, px, py);
    const int t = toolState().CurTool;
    CanvasTool* tool = toolFor(t);
    updateCursor(t, tool);
    if (tool)
        tool->hover(ctx_, button, x, y);
    // The picker works through hover alone, with or without a button held.
    if (t == tool::Picker)
        return;
    if (button != 1 || consumed_ != Consumed::No)
        return;
    // Only the selecting tools scroll the view when the drag nears its edge.
    if (t == tool::Select || t == tool::FreeSelect)
        autoScroll(x, y);
    if (tool && !tool->move(ctx_, x, y))
        return;
    if (t != tool::Fill)
        ctx_.refresh(!tool || !tool->tracksChanges());
}

void ToolCanvas::Image1_MouseUp(int button, int, float px, float py)
{
    const double x = std::floor(px), y = std::floor(py);
    const int t = toolState().CurTool;
    CanvasTool* tool = toolFor(t);
    if (button == 1) {
        // The flag is read and cleared together, so the next gesture starts fresh whichever way
        // this one ends.
        const Consumed consumed = std::exchange(consumed_, Consumed::No);
        // These tools' releases end the handling: no refresh, no undo state.
        const bool endsHere = t == tool::Select || t == tool::FreeSelect || t == tool::Picker;
        if (consumed == Consumed::No) {
            if (tool)
                tool->release(ctx_, x, y);
            if (endsHere)
                return;
        } else {
            // The flag lives for the gesture whose press set it.
            form_.SkipLasso = false;
            // Printed text reaches the history whatever the tool.
            if (consumed == Consumed::ByFreeForm && endsHere)
                return;
        }
    }
    // Releases of other buttons skip the block above and arrive here as well. A zoom step leaves
    // the picture's pixels alone, so the magnifier adds no undo state.
    ctx_.showPicture();
    if (t != tool::Magnifier)
        form_.Backup();
}

void ToolCanvas::viewScaled(double ratio) { floating_->followZoom(ratio); }

// Scrolls by 3 when the pointer is within 3 pixels of an edge and by 10 when it is further out.
// The scroll bars' extents stand for the visible area, and subtracting PicBG's position turns an
// edge into view coordinates. With a bar 400 wide and PicBG at -50 the right edge is at 450, so x
// = 448 steps by 3 and x = 460 by 10.
void ToolCanvas::autoScroll(double xd, double yd)
{
    // Compared in single precision, each test against the view's place as
    // the tests before it left it.
    const float x = float(xd), y = float(yd);
    QScrollBar* hs = form_.HS;
    QScrollBar* vs = form_.VS;
    auto bgLeft = [this] { return float(geo::Left(form_.PicBG)); };
    auto bgTop = [this] { return float(geo::Top(form_.PicBG)); };
    // Limits only the end the step moves towards: from 95 with a maximum of 100, a step of 10
    // gives 100, and from 2 a step of -3 gives 0.
    auto stepped = [](QScrollBar* bar, int d) {
        const int v = bar->value() + d;
        if (d > 0)
            return v >= bar->maximum() ? bar->maximum() : v;
        return std::max(v, 0);
    };
    const float hsW = float(geo::Width(hs)), hsL = float(geo::Left(hs));
    if (hsW - 3 - bgLeft() < x && x < hsW + 3 - bgLeft())
        form_.setHSValue(stepped(hs, 3));
    if (x > hsW + 3 - bgLeft())
        form_.setHSValue(stepped(hs, 10));
    if (hsL - 3 - bgLeft() < x && x < hsL + 3 - bgLeft())
        form_.setHSValue(stepped(hs, -3));
    if (x < hsL - 3 - bgLeft())
        form_.setHSValue(stepped(hs, -10));
    const float vsH = float(geo::Height(vs)), vsT = float(geo::Top(vs));
    if (vsH - 3 - bgTop() < y && y < vsH + 3 - bgTop())
        form_.setVSValue(stepped(vs, 3));
    if (y > vsH + 3 - bgTop())
        form_.setVSValue(stepped(vs, 10));
    if (vsT - 3 - bgTop() < y && y < vsT + 3 - bgTop())
        form_.setVSValue(stepped(vs, -3));
    if (y < vsT - 3 - bgTop())
        form_.setVSValue(stepped(vs, -10));
}

void ToolCanvas::updateCursor(int curTool, CanvasTool* tool)
{
    // The cursor is set only when the tool number changes, so a tool is asked for its cursor once
    // per switch and not at every move.
    if (curTool == cursorTool_)
        return;
    cursorTool_ = curTool;
    if (tool)
        form_.Image1->setCursor(tool->cursor());
    else
        form_.Image1->unsetCursor();
}

// Null when the form's canvas is of another type, so the result must be checked.
ToolCanvas* toolCanvasOf(frmImage& form) { return dynamic_cast<ToolCanvas*>(&form.canvas()); }

void installToolCanvas()
{
    setCanvasFactory([](frmImage& form) { return std::make_unique<ToolCanvas>(form); });
}

} // namespace zuvov
