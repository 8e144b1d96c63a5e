#pragma once
// The drawing frame behind an image window's view: ToolCanvas receives the
// three mouse handlers of Image1, does the work every tool shares (the
// coordinate conversion, the pen width and colours of each press, settling
// the floating items before a left press, ruler marks and readout, pointer
// shape, automatic scrolling of the selection tools, refreshing the view,
// one undo state after a release) and calls the current tool's CanvasTool.
//
// Tools are looked up by CurTool among the registered ones. The frame keeps
// the per-tool rules of the dispatch table itself: the magnifier settles no
// floating item and pushes no undo state; the releases of both selection
// tools and of the picker end without refresh or undo state; the fill's
// moves do not refresh; both selection tools scroll the view while
// dragging. Every tool of the panel is built in (pointer, selections, pen,
// eraser, line, polyline, fill, shapes, colour-shift brush, picker,
// magnifier); registerCanvasTool() replaces one. A tool without a handler
// gets the frame alone.
//
// installToolCanvas() makes every image window created afterwards use a
// ToolCanvas (the program calls it once at start-up).

#include "document/canvas.h"

#include "color/color.h"
#include "gdi/gdi.h"

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace orv::forms {
class PictureBox;
class StretchImage;
} // namespace orv::forms

namespace zuvov {

class frmImage;
class FloatingItems;
class ShapeControl;
class ToolSettings;

// The window's selection variables, by reference.
struct SelectionVars {
    std::int32_t& SelX;
    std::int32_t& SelY;
    bool& selecting;
    double& SelectLeft;
    double& SelectTop;
    double& Selectwidth;
    double& Selectheight;
    int& LassoX;
    int& LassoY;
    int& LassoLeft;
    int& LassoTop;
    int& LassoRight;
    int& LassoBottom;
    bool& SkipLasso;
};

// The tools' door to their window: what a tool may use of it while it
// handles an event. No tool sees the window itself; the window's ToolCanvas
// opens the door onto its frmImage, and tests may stand in for it.
class CanvasContext {
public:
    virtual ~CanvasContext() = default;

    ToolSettings& settings() const;

    // ---- pictures and holders
    virtual orv::forms::PictureBox& PicMerge() = 0;   // the picture at 1:1
    virtual orv::forms::PictureBox& Pic1BU() = 0;     // the picture without a floating free-form selection
    virtual orv::forms::PictureBox& PicMask() = 0;    // the lasso mask
    virtual orv::forms::PictureBox& SelHolder() = 0;  // selected pixels at 1:1

    // ---- the view and its rubber bands
    virtual orv::forms::StretchImage& Image1() = 0;
    virtual ShapeControl& ShSquare() = 0;
    virtual ShapeControl& Line1() = 0;
    virtual ShapeControl& SelectShape() = 0;
    // The floating selections.
    virtual orv::forms::PictureBox& PicSelect() = 0;
    virtual orv::forms::StretchImage& SelectImage() = 0;
    virtual ShapeControl& PicSelectShape() = 0;
    virtual orv::forms::PictureBox& PicFreeSelect() = 0;
    virtual SelectionVars selection() = 0;
    // CopySelection of the selection rectangle from PicMerge into SelHolder,
    // and MakeSelection of the closed lasso.
    virtual void copySelection() = 0;
    virtual void makeSelection() = 0;

    // ---- the zoom
    virtual double factor() const = 0;
    // One zoom level in or out (ZoomStep), the rulers redrawn and the view
    // laid out; each shown bar then takes Int(its maximum / its ratio).
    virtual void zoomStep(bool in, double ratioV, double ratioH) = 0;
    // The view's size in view pixels.
    virtual double viewWidth() const = 0;
    virtual double viewHeight() const = 0;

    // ---- the history
    virtual void Backup() = 0;

    // ---- the window's tool variables
    virtual int& sx() = 0;
    virtual int& sy() = 0;
    virtual orv::OleColor& curdrawcolor() = 0;
    virtual bool& curpoly() = 0;
    // The pen's tip offsets (TipX1, TipY1, TipX2, TipY2).
    virtual int& tip(int index) = 0;
    // PicMerge's drawing state.
    orv::gdi::DC& dc();

    // Drawing on PicMerge that records what it touched, so the view repaints
    // only that (a tool whose tracksChanges() is true draws only through
    // these or reports its own changes with touched()).
    void pset(double x, double y, orv::OleColor c);
    void line(double x1, double y1, double x2, double y2, orv::OleColor c);
    void touched(const QRect& imagePixels);
    // What was touched since the last refresh, in image pixels.
    const QRect& touchedArea() const { return dirty_; }

    // "Image1 shows PicMerge's image": the whole view, now.
    virtual void showPicture() = 0;
    // Before a change of much of the picture that ends in showPicture(): the
    // view lets go of the picture it shares, so PicMerge is written in place
    // instead of being copied first.
    virtual void releaseView() = 0;
    // The frame's refresh: what was touched since the last one, or the whole
    // view when `all` is set (a tool that does not track its changes).
    virtual void refresh(bool all) = 0;

protected:
    QRect dirty_;
};

// The door onto an image window.
class FormCanvasContext final : public CanvasContext {
public:
    explicit FormCanvasContext(frmImage& form) : form_(form) {}

    orv::forms::PictureBox& PicMerge() override;
    orv::forms::PictureBox& Pic1BU() override;
    orv::forms::PictureBox& PicMask() override;
    orv::forms::PictureBox& SelHolder() override;
    orv::forms::StretchImage& Image1() override;
    ShapeControl& ShSquare() override;
    ShapeControl& Line1() override;
    ShapeControl& SelectShape() override;
    orv::forms::PictureBox& PicSelect() override;
    orv::forms::StretchImage& SelectImage() override;
    ShapeControl& PicSelectShape() override;
    orv::forms::PictureBox& PicFreeSelect() override;
    SelectionVars selection() override;
    void copySelection() override;
    void makeSelection() override;
    double factor() const override;
    void zoomStep(bool in, double ratioV, double ratioH) override;
    double viewWidth() const override;
    double viewHeight() const override;
    void Backup() override;
    int& sx() override;
    int& sy() override;
    orv::OleColor& curdrawcolor() override;
    bool& curpoly() override;
    int& tip(int index) override;
    void showPicture() override;
    void releaseView() override;
    void refresh(bool all) override;

private:
    bool partialRefresh();

    frmImage& form_;
    // While a stroke repaints piece by piece the view shows this private copy
    // of the picture, which the refresh keeps in step rectangle by rectangle.
    QImage view_;
};

// One tool's part of the view's handlers. x and y are view pixels as the frame
// converted them: with fraction at a press, whole on moves and releases.
class CanvasTool {
public:
    virtual ~CanvasTool() = default;
    // Left press, after the floating items were settled. False when the
    // press ends here without refreshing the view.
    virtual bool press(CanvasContext& c, double x, double y) = 0;
    // Move with exactly the left button. False ends the move handling (no
    // refresh).
    virtual bool move(CanvasContext&, double, double) { return true; }
    // Left release.
    virtual void release(CanvasContext&, double, double) {}
    // A press with the right button; true when the tool handled it (the view
    // is then not refreshed).
    virtual bool rightPress(CanvasContext&, double, double) { return false; }
    // Every move over the view, whatever the buttons, before the left-button
    // part (the colour picker samples here; for the picker nothing else of
    // the move runs).
    virtual void hover(CanvasContext&, int /*button*/, double, double) {}
    // The view's pointer while the tool is current.
    virtual QCursor cursor() const { return QCursor(Qt::ArrowCursor); }
    // True when every change the tool makes to PicMerge goes through the
    // context's drawing calls or touched(): the frame then repaints only
    // those. Otherwise each refresh repaints the whole view.
    virtual bool tracksChanges() const { return false; }
};

using CanvasToolFactory = std::function<std::unique_ptr<CanvasTool>()>;
// Makes `factory` the handler maker for a CurTool value (replacing a built-in
// one); windows create their handler when the tool is first used.
void registerCanvasTool(int curTool, CanvasToolFactory factory);

// The drawing colour of a press: the current colour, or a colour next to it
// when it equals the picture's back colour as a number (the back colour plus
// 4, or minus 4 where the red byte would carry over).
orv::OleColor pressDrawColor(orv::OleColor current, orv::OleColor back);

class ToolCanvas : public QObject, public Canvas {
    Q_OBJECT
public:
    explicit ToolCanvas(frmImage& form);
    ~ToolCanvas() override;

    void Image1_MouseDown(int button, int shift, float x, float y) override;
    void Image1_MouseMove(int button, int shift, float x, float y) override;
    void Image1_MouseUp(int button, int shift, float x, float y) override;
    void viewScaled(double ratio) override;

    CanvasContext& context() { return ctx_; }
    FloatingItems& floating() { return *floating_; }
    // The handler of a CurTool value, or nullptr.
    CanvasTool* toolFor(int curTool);

private:
    void setPressState();
    void autoScroll(double x, double y);
    void updateCursor(int curTool, CanvasTool* tool);

    enum class Consumed { No, ByText, ByFreeForm };

    frmImage& form_;
    FormCanvasContext ctx_;
    PointerCanvas marks_;
    std::unique_ptr<FloatingItems> floating_;
    std::map<int, std::unique_ptr<CanvasTool>> tools_;
    // A left press that only settled a floating item does no tool work in
    // the moves and the release of its gesture.
    Consumed consumed_ = Consumed::No;
    int cursorTool_ = -1;
};

// The ToolCanvas of a window, or nullptr when it has another canvas.
ToolCanvas* toolCanvasOf(frmImage& form);

// Image windows created from now on draw through a ToolCanvas.
void installToolCanvas();

} // namespace zuvov
