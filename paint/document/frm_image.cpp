/*
 * Builds an image window, lays it out and keeps its undo history as picture files on disk. The
 * full-size picture lives in PicMerge; FitToPicture or stepTo copies it into Image1, whose parent
 * PicBG is moved under PicFrame by the scroll bars. Size changes run through Form_Resize, which
 * places the frame, then the bars, then the rulers, with inLayout_ stopping the layout from
 * re-entering itself. Backup writes a state to a temporary file, stepTo loads one back, and
 * closing asks about changes before the files are deleted. A new window must be loaded, shown by
 * the main window and then attached to its MDI frame, in that order.
 */
#include "document/frm_image.h"

#include "document/file_helpers.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/snapshot_file.h"
#include "document/tool_state.h"
#include "document/view_layout.h"
#include "document/zoom.h"

#include "basic/basic.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"
#include "units/units.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace zuvov {

using orv::forms::PictureBox;
using orv::forms::StretchImage;
namespace units = orv::units;

namespace {

// Every open image window, so the program's end can remove their snapshots.
std::set<frmImage*>& openWindows()
{
    // Holds plain pointers and owns nothing: the constructor inserts each window and the
    // destructor erases it, so no entry outlives its window.
    static std::set<frmImage*> windows;
    return windows;
}

// The box belongs to `parent`. Pass autoSize false for boxes that take their size from the zoomed
// selection instead of from their picture.
PictureBox* hiddenBox(QWidget* parent, orv::OleColor back, bool autoSize = true)
{
    auto* box = new PictureBox(parent);
    box->setBackColor(back);
    box->setAutoSize(autoSize);
    box->hide();
    return box;
}

// A plain child QWidget does not paint its palette's window colour by itself, so the auto-fill
// flag is needed as well as the colour.
void fill(QWidget* w, orv::OleColor color)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, orv::toQColor(color));
    w->setPalette(p);
}

constexpr orv::OleColor kTitleTextColor = 0x80000009u; // white in the classic scheme
constexpr orv::OleColor kWindowColor = 0x80000005u;
constexpr orv::OleColor kWorkspaceColor = 0x8000000Cu;
constexpr orv::OleColor kTransparentKey = 0x008894A0u;

} // namespace

frmImage::frmImage(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    // Closing must not delete this widget directly. Once hosted, it goes with its MDI frame, which
    // attachToSubWindow sets to delete itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    TopRuler = new RulerStrip(layout::RulerSide::Top, this);
    LeftRuler = new RulerStrip(layout::RulerSide::Left, this);
    TopRuler->hide();
    LeftRuler->hide();
    Picture1 = new QWidget(TopRuler);
    fill(Picture1, 0x00EAFFFFu);
    Picture1->setGeometry(0, 0, 33, 23);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    lblx = new QLabel(Picture1);
    lbly = new QLabel(Picture1);
    for (QLabel* l : {lblx, lbly}) {
        l->setFont(small);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Mouse events pass through the labels to the corner box beneath them.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    lblx->setGeometry(0, 0, 24, 17);
    lbly->setGeometry(0, 9, 24, 17);

    PicFrame = new PictureBox(this);
    PicFrame->setBackColor(kWorkspaceColor);

    PicBG = new QWidget(PicFrame);
    fill(PicBG, kTitleTextColor);
    Image1 = new StretchImage(PicBG);
    Image1->move(0, 0);

    PicMerge = hiddenBox(PicFrame, kTitleTextColor);
    Pic1BU = hiddenBox(PicFrame, 0x8000000Fu);
    PicMask = hiddenBox(PicFrame, kWindowColor);
    SelHolder = hiddenBox(PicFrame, kTransparentKey);
    picsource = hiddenBox(PicFrame, kTitleTextColor);
    picsource1 = hiddenBox(this, kTitleTextColor);

    PicSelect = hiddenBox(PicBG, kTitleTextColor, false);
    SelectImage = new StretchImage(PicSelect);
    PicSelectShape = new ShapeControl(ShapeControl::Rectangle, PicSelect);
    PicFreeSelect = hiddenBox(PicBG, kTransparentKey, false);
    // The floating selections are the selection's size at the zoom, which
    // can be far beyond the screen: they keep no bitmap of that size.
    PicSelect->setSurfaceOnDemand(true);
    PicFreeSelect->setSurfaceOnDemand(true);
    PicFreeSelect->setPictureStretched(true);
    lbltext = new QLabel(PicBG);
    lbltext->setAttribute(Qt::WA_TranslucentBackground);
    lbltext->setCursor(Qt::SizeAllCursor);
    lbltext->hide();
    // Qt stacks a new child above its earlier siblings, so creating these shapes after Image1
    // makes them draw over the picture.
    SelectShape = new ShapeControl(ShapeControl::Rectangle, PicBG);
    ShSquare = new ShapeControl(ShapeControl::Rectangle, PicBG);
    Line1 = new ShapeControl(ShapeControl::Line, PicBG);
    for (QWidget* w : {static_cast<QWidget*>(SelectShape), static_cast<QWidget*>(ShSquare),
                       static_cast<QWidget*>(Line1)})
        w->hide();

    VS = new QScrollBar(Qt::Vertical, PicFrame);
    HS = new QScrollBar(Qt::Horizontal, PicFrame);
    for (QScrollBar* bar : {VS, HS}) {
        bar->setMinimum(0);
        bar->setSingleStep(1);
        bar->hide();
    }
    VS->resize(layout::kScrollBarPx, VS->height());
    HS->resize(HS->width(), layout::kScrollBarPx);
    piccorner = new QWidget(PicFrame);
    fill(piccorner, 0x8000000Fu);
    piccorner->resize(25, 25);
    piccorner->hide();

    Timer1 = new QTimer(this);
    TimerFS = new QTimer(this);
    Timer3 = new QTimer(this);
    // These three get an interval but are not started or connected here.
    for (QTimer* t : {Timer1, TimerFS, Timer3})
        t->setInterval(20);
    Timer2 = new QTimer(this);
    Timer2->setInterval(250);
    connect(Timer2, &QTimer::timeout, this, &frmImage::Timer2_Timer);

    connect(VS, &QScrollBar::valueChanged, this, &frmImage::VS_Change);
    connect(HS, &QScrollBar::valueChanged, this, &frmImage::HS_Change);
    connect(PicFrame, &PictureBox::mouseMove, this, &frmImage::PicFrame_MouseMove);

    // The canvas receives this window, so it is made after the controls exist. The mouse handlers
    // below call through canvas_ and need it before the first event arrives.
    canvas_ = makeCanvas(*this);
    connect(Image1, &StretchImage::mouseDown, this,
            [this](int b, int s, float x, float y) { canvas_->Image1_MouseDown(b, s, x, y); });
    connect(Image1, &StretchImage::mouseMove, this,
            [this](int b, int s, float x, float y) { canvas_->Image1_MouseMove(b, s, x, y); });
    connect(Image1, &StretchImage::mouseUp, this,
            [this](int b, int s, float x, float y) { canvas_->Image1_MouseUp(b, s, x, y); });
    // Without tracking, Qt reports moves only while a button is down, and the ruler marks and the
    // readout would freeze as the pointer hovers.
    Image1->setMouseTracking(true);
    PicFrame->setMouseTracking(true);

    openWindows().insert(this);
    // A static initialiser runs once per process, so the quit handler and the cleanup are
    // installed by the first window and not again by later ones.
    static const bool hooked = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { removeAllSnapshotFiles(); });
        installSnapshotCleanup();
        return true;
    }();
    (void)hooked;
}

// Also covers a window destroyed without a close event. After a normal close both calls find their
// work done: the files are gone and unloaded_ is set.
frmImage::~frmImage()
{
    removeSnapshotFiles();
    unload();
    openWindows().erase(this);
}

// ---- window geometry ------------------------------------------------------

QMdiSubWindow* frmImage::subWindow() const { return sub_.data(); }

// sub_ is a QPointer and turns null when the MDI frame is destroyed, so this falls back to the
// widget itself instead of returning a dangling frame.
QWidget* frmImage::hwnd()
{
    if (QMdiSubWindow* s = subWindow())
        return s;
    return this;
}

int frmImage::WindowState() const
{
    // A hosted window asks its frame, because the user can change the state there without going
    // through setWindowState. Minimized is tested first, since Qt can keep the maximized flag on a
    // minimized window.
    if (const QMdiSubWindow* s = subWindow()) {
        if (s->isMinimized())
            return vbMinimized;
        if (s->isMaximized())
            return vbMaximized;
        return vbNormal;
    }
    return state_;
}

void frmImage::setWindowState(int state)
{
    // Stored even when there is no frame yet: attachToSubWindow applies the remembered state once
    // the window is hosted.
    state_ = state;
    if (QMdiSubWindow* s = subWindow()) {
        if (state == vbMaximized)
            s->showMaximized();
        else if (state == vbMinimized)
            s->showMinimized();
        else
            s->showNormal();
    }
    if (state == vbNormal)
        applyClientSize();
    Form_Resize();
}

// In the normal state this returns the stored twips, which keep fractions of a pixel. Otherwise it
// is worked out from the real widget: 1000 pixels at 15 twips each plus 120 for the frame gives
// 15120.
double frmImage::Width() const
{
    if (WindowState() == vbNormal)
        return width_;
    return QWidget::width() * units::twipsPerPixelX() + layout::kFrameAcrossTwips;
}

double frmImage::Height() const
{
    if (WindowState() == vbNormal)
        return height_;
    return QWidget::height() * units::twipsPerPixelY() + layout::kFrameDownTwips;
}

void frmImage::setWidth(double twips)
{
    width_ = std::max(0.0, twips);
    // A maximized or minimized window keeps its present size. The stored width is applied later by
    // applyClientSize, when the window is restored.
    if (WindowState() != vbNormal)
        return;
    applyClientSize();
    Form_Resize();
}

void frmImage::setHeight(double twips)
{
    height_ = std::max(0.0, twips);
    if (WindowState() != vbNormal)
        return;
    applyClientSize();
    Form_Resize();
}

// Turns the stored outer size into client pixels. At 15 twips per pixel, the initial 6750 x 5070
// gives (6750 - 120) / 15 = 442 by (5070 - 420) / 15 = 310. Results below zero become 0.
void frmImage::applyClientSize()
{
    const int w = std::max(0, geo::pixel((width_ - layout::kFrameAcrossTwips) / units::twipsPerPixelX()));
    const int h = std::max(0, geo::pixel((height_ - layout::kFrameDownTwips) / units::twipsPerPixelY()));
    // The flag keeps resizeEvent from taking this resize for one made by the user. The old value
    // is put back, not false, so a call from within a running layout does not end that layout's
    // guard.
    const bool was = inLayout_;
    inLayout_ = true;
    if (QMdiSubWindow* s = subWindow()) {
        // What the MDI frame adds around this widget, such as title bar and borders. It is
        // measured before either of them is resized.
        const QSize margins = s->size() - size();
        s->resize(w + margins.width(), h + margins.height());
    }
    resize(w, h);
    inLayout_ = was;
}

void frmImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The size is being set by the program, and the code that set inLayout_ takes care of the
    // layout.
    if (inLayout_)
        return;
    if (WindowState() == vbNormal) {
        // The user resized the window: its size is the new model size, unless
        // it is only the rounding of the size the model already holds.
        const int mw = geo::pixel((width_ - layout::kFrameAcrossTwips) / units::twipsPerPixelX());
        const int mh = geo::pixel((height_ - layout::kFrameDownTwips) / units::twipsPerPixelY());
        // Each direction is compared on its own, so dragging one edge leaves the other direction's
        // stored twips as they were.
        if (mw != QWidget::width())
            width_ = QWidget::width() * units::twipsPerPixelX() + layout::kFrameAcrossTwips;
        if (mh != QWidget::height())
            height_ = QWidget::height() * units::twipsPerPixelY() + layout::kFrameDownTwips;
    }
    Form_Resize();
}

// Call this after the main window has put the widget into a QMdiSubWindow, since the frame is
// found as the parent. Without such a parent nothing happens, and a second call for the same frame
// returns early, so the signal is not connected twice.
void frmImage::attachToSubWindow()
{
    auto* s = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!s || s == sub_)
        return;
    sub_ = s;
    s->setWindowTitle(windowTitle());
    s->setAttribute(Qt::WA_DeleteOnClose);
    connect(s, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates old, Qt::WindowStates now) {
                // Reacts to the change from inactive to active, not to other state changes of a
                // window that is already active.
                if ((now & Qt::WindowActive) && !(old & Qt::WindowActive))
                    Form_Activate();
                const bool restored = !(now & (Qt::WindowMaximized | Qt::WindowMinimized));
                const bool wasRestored = !(old & (Qt::WindowMaximized | Qt::WindowMinimized));
                // On the way back from maximized or minimized, the stored twips size replaces the
                // geometry Qt restored, which knows nothing of sizes set in the meantime.
                if (restored && !wasRestored) {
                    state_ = vbNormal;
                    applyClientSize();
                    Form_Resize();
                }
            });
    setWindowState(state_);
}

// ---- load, layout, activation ----------------------------------------------

void frmImage::Form_Load()
{
    ToolState& ts = toolState();
    // Set before the sizes: with no frame yet, WindowState returns state_, so the two 20000 values
    // below are only stored and no layout runs for them.
    state_ = vbMaximized;
    factorlevel = 15;
    factor = 1;
    setWidth(20000);
    setHeight(20000);
    if (ts.NewImagePending) {
        PicMerge->clearPicture();
        PicMerge->setBackColor(ts.NewColor);
        PicMerge->resize(std::max(1, ts.NewWidth), std::max(1, ts.NewHeight));
        geo::resize(PicBG, ts.NewWidth, ts.NewHeight);
    } else {
        PicMerge->resize(4500, 4500);
    }
    geo::setTop(PicBG, 0);
    // Cleared before it is sized, so the 4500 x 4500 start size costs no image
    // until something draws on it.
    Pic1BU->clearPicture();
    Pic1BU->resize(PicMerge->size());
    // RulersShown starts false, so if the rulers are switched on, the first tick shows them in
    // this new window.
    Timer2->start();
    Form_Resize();
}

void frmImage::placeFrame()
{
    const bool rulers = toolState().RulersOn;
    const layout::TwipsRect r = layout::frameRect(Width(), Height(), rulers);
    const double tx = units::twipsPerPixelX(), ty = units::twipsPerPixelY();
    geo::place(PicFrame, r.left / tx, r.top / ty, std::max(0.0, r.width / tx), std::max(0.0, r.height / ty));
    // The ruler strips are docked at the window's top and left edges.
    const int clientW = QWidget::width(), clientH = QWidget::height();
    TopRuler->setGeometry(0, 0, clientW, layout::kTopRulerPx);
    LeftRuler->setGeometry(0, layout::kTopRulerPx, layout::kLeftRulerPx,
                           std::max(0, clientH - layout::kTopRulerPx));
}

// The order matters: Picsize reads the frame size that placeFrame sets, and drawrulers reads the
// view position that Picsize settles. Resize events raised meanwhile return at the guard.
void frmImage::Form_Resize()
{
    if (inLayout_)
        return;
    inLayout_ = true;
    placeFrame();
    // Every resize takes the view back to its top; the bar follows so that
    // view and bar never disagree.
    geo::setTop(PicBG, 0);
    geo::setTop(Image1, 0);
    {
        // Blocked so that resetting the bar does not call VS_Change in the middle of the layout.
        const QSignalBlocker block(VS);
        VS->setValue(0);
    }
    Picsize();
    drawrulers();
    inLayout_ = false;
}

void frmImage::Form_Activate() { SetZoomFactor(*this); }

// ---- view and scroll bars ---------------------------------------------------

void frmImage::Picsize()
{
    // The layout is computed from the frame's size and the view's size and position, so the caller
    // must have sized PicBG first.
    const layout::ScrollLayout s =
        layout::picsize(geo::Width(PicFrame), geo::Height(PicFrame), geo::Width(PicBG), geo::Height(PicBG),
                        geo::Left(PicBG), geo::Top(PicBG));
    geo::move(PicBG, s.viewLeft, s.viewTop);
    HS->setVisible(s.hsVisible);
    VS->setVisible(s.vsVisible);
    if (s.hsVisible)
        geo::place(HS, s.hsLeft, s.hsTop, s.hsWidth, layout::kScrollBarPx);
    if (s.vsVisible)
        geo::place(VS, s.vsLeft, s.vsTop, layout::kScrollBarPx, s.vsHeight);
    piccorner->setVisible(s.cornerVisible);
    if (s.cornerVisible)
        geo::move(piccorner, s.cornerLeft, s.cornerTop);
    // Ranges; the values follow the view so that a changed range never
    // leaves the view and its bar apart.
    auto range = [](QScrollBar* bar, int max, int large, double viewPos) {
        const QSignalBlocker block(bar);
        bar->setMaximum(max);
        bar->setPageStep(std::max(1, large));
        // The bar counts down from zero while the view moves up, hence the minus sign. A view at
        // -120 with a maximum of 80 gives clamp(120, 0, 80) = 80, and the view then moves to -80.
        // `max` must not be negative, as std::clamp needs ordered bounds.
        const double want = std::clamp(-viewPos, 0.0, double(max));
        bar->setValue(geo::pixel(want));
    };
    if (s.vsVisible) {
        range(VS, s.vsMax, s.vsLargeChange, s.viewTop);
        geo::setTop(PicBG, -VS->value());
    }
    if (s.hsVisible) {
        range(HS, s.hsMax, s.hsLargeChange, s.viewLeft);
        geo::setLeft(PicBG, -HS->value());
    }
    // The bars are siblings of the view inside PicFrame and would be covered by a view larger than
    // the frame.
    HS->raise();
    VS->raise();
    piccorner->raise();
}

void frmImage::VS_Change()
{
    // isHidden, unlike !isVisible, is false for a bar that is switched on inside a window not yet
    // shown, so scrolling works before the window appears.
    if (VS->isHidden())
        return;
    geo::setTop(PicBG, -VS->value());
    if (toolState().RulersOn)
        LeftRuler->setImageOrigin(geo::Top(PicBG));
}

void frmImage::HS_Change()
{
    if (HS->isHidden())
        return;
    geo::setLeft(PicBG, -HS->value());
    // The top ruler starts at the window's left edge, above the left ruler, so its origin is
    // shifted by that ruler's width. The left ruler starts below the top one and needs no shift.
    if (toolState().RulersOn)
        TopRuler->setImageOrigin(layout::kLeftRulerPx + geo::Left(PicBG));
}

// Qt emits valueChanged only for a real change, so the handler is called directly. Without the
// blocker a real change would run it twice. The bar itself limits `value` to its range.
void frmImage::setVSValue(int value)
{
    {
        const QSignalBlocker block(VS);
        VS->setValue(value);
    }
    VS_Change();
}

void frmImage::setHSValue(int value)
{
    {
        const QSignalBlocker block(HS);
        HS->setValue(value);
    }
    HS_Change();
}

// ---- rulers -----------------------------------------------------------------

void frmImage::drawrulers()
{
    // The lengths come from the zoomed view, while the scales take the picture's own size together
    // with the factor. Call this after a change of zoom, picture size or horizontal position.
    const double viewW = geo::Width(Image1), viewH = geo::Height(Image1);
    TopRuler->setImageLength(viewW + 10);
    LeftRuler->setImageLength(viewH + 10);
    TopRuler->setImageOrigin(layout::kLeftRulerPx + geo::Left(PicBG));
    LeftRuler->setImageOrigin(geo::Top(PicBG));
    TopRuler->setScale(PicMerge->scaleWidth(), factor);
    LeftRuler->setScale(PicMerge->scaleHeight(), factor);
}

// Takes back the room that Timer2_Timer added for the rulers. A window that is not in the normal
// state was not enlarged, so it is left alone.
void frmImage::hiderulers()
{
    if (WindowState() != vbNormal)
        return;
    setWidth(Width() - layout::kLeftRulerTwips);
    setHeight(Height() - layout::kTopRulerTwips);
}

// RulersOn is shared by the windows while RulersShown belongs to this one. Comparing them on each
// tick lets one switch reach every loaded window within about a quarter of a second, without a
// list of windows to notify.
void frmImage::Timer2_Timer()
{
    ToolState& ts = toolState();
    if (ts.RulersOn == RulersShown)
        return;
    if (ts.RulersOn) {
        LeftRuler->show();
        TopRuler->show();
        if (WindowState() == vbNormal) {
            setHeight(Height() + layout::kTopRulerTwips);
            setWidth(Width() + layout::kLeftRulerTwips + 15);
        }
        // In the normal state the size setters have already run the layout, but for a maximized
        // window this call is what makes room for the rulers.
        Form_Resize();
        drawrulers();
    } else {
        LeftRuler->hide();
        TopRuler->hide();
        Form_Resize();
        hiderulers();
    }
    RulersShown = ts.RulersOn;
}

void frmImage::setPointerMarks(double frameX, double frameY)
{
    TopRuler->setMark(layout::kLeftRulerPx + frameX);
    LeftRuler->setMark(frameY);
}

void frmImage::setReadout(long long x, long long y)
{
    lblx->setText(QString::number(x));
    lbly->setText(QString::number(y));
}

void frmImage::PicFrame_MouseMove(int, int, float x, float y)
{
    setPointerMarks(x, y);
    // x and y count from the frame's corner, so the view's offset is passed along to reach picture
    // coordinates.
    setReadout(layout::readout(x, geo::Left(PicBG), factor), layout::readout(y, geo::Top(PicBG), factor));
}

void PointerCanvas::Image1_MouseMove(int, int, float x, float y)
{
    // Moves work in whole view pixels.
    const double vx = std::floor(x), vy = std::floor(y);
    // Adds both offsets to get from the view to the frame: with Image1 at 0 and PicBG scrolled to
    // -100, view pixel 250 lies at frame pixel 150. The readout below uses origin 0, because vx
    // and vy already count from the picture's corner.
    form_.setPointerMarks(geo::Left(form_.Image1) + vx + geo::Left(form_.PicBG),
                          geo::Top(form_.Image1) + vy + geo::Top(form_.PicBG));
    form_.setReadout(layout::readout(vx, 0, form_.factor), layout::readout(vy, 0, form_.factor));
}

// ---- undo history ----------------------------------------------------------

orv::OleColor frmImage::backgroundColor() const { return orv::translateColor(PicMerge->backColor()); }

// With three states, position 2 allows undo only, position 1 both and position 0 redo only. A
// negative position changes nothing.
void frmImage::updateUndoMenus(bool afterUndo)
{
    MainWindowServices& mw = mainWindow();
    const int p = history_.ListIndex(), n = history_.count();
    if (p > 0) {
        mw.setUndoEnabled(true);
        mw.setRedoEnabled(p < n - 1);
    } else if (p == 0) {
        mw.setUndoEnabled(false);
        mw.setRedoEnabled(n > 1);
        // Undone back to the first state of a picture that has no file. Redo and Backup pass false
        // and so never disable the image menus here.
        if (afterUndo && AFCurfile.isEmpty())
            mw.DisableImageMenus();
    }
}

// Call this after the change: it stores PicMerge as it is now. The window's first call stores the
// starting state, to which undo can return.
void frmImage::Backup()
{
    QString name;
    bool written = false;
    if (MakeTempName(QString(), QStringLiteral("BI"), 0, name)) {
        written = writeSnapshot(PicMerge->image(), name);
        if (written) {
            sfilename = name;
            history_.push(name);
            registerSnapshot(name);
        } else {
            // MakeTempName has already created the empty file, so it must be removed when the
            // picture cannot be written into it.
            RemoveFile(name);
        }
    }
    if (!written) {
        // A change without its state: the close check must not take the
        // picture for unchanged. The window's first state is no change.
        if (backups_ > 0)
            unsnapshottedChange_ = true;
        // The message appears once per window, although every later failed snapshot still counts
        // as a change.
        if (!snapshotWarned_) {
            snapshotWarned_ = true;
            orv::forms::msgBox(QStringLiteral("Undo is not available: the temporary folder cannot be written."),
                               orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Exclamation,
                               QString::fromLatin1(kProgramTitle));
        }
    }
    ++backups_;
    const int p = history_.ListIndex();
    updateUndoMenus(false);
    if (p > 0)
        mainWindow().EnableImageMenus();
    // The state that falls out of the limit loses both its file and its registry entry, otherwise
    // the file would stay behind until the program ends.
    if (const auto dropped = history_.applyLimit(mainWindow().undoStepLimit())) {
        if (IsExistingFile(*dropped))
            RemoveFile(*dropped);
        forgetSnapshot(*dropped);
    }
    // A change after a save makes the next close check look at the history again.
    alreadysaved = false;
}

// Moves the position and updates the menus but loads no picture; stepTo loads it first. Comparing
// the index before and after shows whether there was anything to undo.
QString frmImage::MyUndo()
{
    const int before = history_.ListIndex();
    const QString path = history_.undo();
    if (history_.ListIndex() != before)
        updateUndoMenus(true);
    return path;
}

QString frmImage::MyRedo()
{
    const int before = history_.ListIndex();
    const QString path = history_.redo();
    if (history_.ListIndex() == before)
        return path;
    updateUndoMenus(false);
    if (history_.ListIndex() > 0)
        mainWindow().EnableImageMenus();
    return path;
}

void frmImage::Blankme()
{
    PicMerge->clearPicture();
    PicMerge->cls();
    if (WindowState() != vbNormal)
        return;
    const layout::WindowSize s = layout::blankWindow(geo::Width(PicBG), geo::Height(PicBG), toolState().RulersOn,
                                                     units::twipsPerPixelX(), units::twipsPerPixelY());
    // The fields are written directly and applied once, which costs one layout where setWidth and
    // setHeight would run two.
    width_ = s.width;
    height_ = s.height;
    applyClientSize();
    Form_Resize();
}

// PicMerge is replaced in the last step, so after any failure the picture on screen is still the
// old one.
bool frmImage::loadSnapshot(const QString& path)
{
    using orv::forms::MsgButtons;
    using orv::forms::MsgIcon;
    const QString title = QString::fromLatin1(kProgramTitle);
    if (!IsExistingFile(path)) {
        orv::forms::msgBox(QStringLiteral("The saved state of this picture is missing:\n") + path, MsgButtons::OK,
                           MsgIcon::Critical, title);
        return false;
    }
    QImage image = readSnapshot(path);
    if (image.isNull()) {
        orv::forms::msgBox(QStringLiteral("The saved state of this picture could not be read:\n") + path,
                           MsgButtons::OK, MsgIcon::Critical, title);
        return false;
    }
    PicMerge->setAutoSize(true);
    PicMerge->setPicture(image);
    return true;
}

bool frmImage::stepTo(bool forward)
{
    // Looks at the target without moving. An empty path means there is no state in that direction,
    // and the step ends without a message.
    const QString path = forward ? history_.redoPath() : history_.undoPath();
    if (path.isEmpty())
        return false;
    // Held until the function returns on any path, so the loading and the new layout are not drawn
    // piece by piece.
    orv::forms::UpdateLock lock(hwnd());
    if (!loadSnapshot(path))
        return false;
    if (forward)
        MyRedo();
    else
        MyUndo();
    // At 1:1 a restored window may also shrink to the picture. At other zooms the window keeps its
    // size: a 400 x 300 state at factor 2 gives an 800 x 600 view.
    if (factor == 1) {
        FitToPicture(*this);
        Picsize();
    } else {
        // The view takes the snapshot's size at this zoom: stretched into
        // the old view, the tools would draw off their target.
        const double w = PicMerge->width() * factor, h = PicMerge->height() * factor;
        geo::resize(PicBG, w, h);
        geo::resize(Image1, w, h);
        Image1->setPicture(PicMerge->image());
        Picsize();
    }
    return true;
}

bool frmImage::UndoStep() { return stepTo(false); }
bool frmImage::RedoStep() { return stepTo(true); }

// ---- closing ----------------------------------------------------------------

void frmImage::CheckChanged()
{
    // Unchanged: at the first state, or without any state and no change
    // since (its snapshot could not be written).
    const bool neverSaved = unsavedNew && AFCurfile.isEmpty();
    // Returning here leaves CancelClose as it was. Undoing back to the first state also counts as
    // unchanged, unless a change was made whose snapshot failed.
    if (!neverSaved && !unsnapshottedChange_ && (history_.atFirstSnapshot() || history_.count() == 0))
        return;
    using orv::forms::MsgAnswer;
    const MsgAnswer a = orv::forms::msgBox(
        QStringLiteral("Do you want to save the changes to ") + windowTitle() + QStringLiteral("?"),
        orv::forms::MsgButtons::YesNoCancel, orv::forms::MsgIcon::None, QString::fromLatin1(kProgramTitle));
    ToolState& ts = toolState();
    if (a == MsgAnswer::Yes) {
        // A save that is cancelled or fails keeps the window and its picture.
        ts.CancelClose = !mainWindow().MySaveAs(*this);
    } else if (a == MsgAnswer::No) {
        ts.CancelClose = false;
    } else {
        // Cancel and any answer other than Yes or No keep the window open.
        ts.CancelClose = true;
    }
}

bool frmImage::QueryUnload()
{
    if (mainWindow().savePrompt() == 0) {
        if (alreadysaved) {
            // The save excuses one query only; asking again without a new save runs the full
            // check.
            alreadysaved = false;
        } else {
            CheckChanged();
            ToolState& ts = toolState();
            if (ts.CancelClose) {
                // CancelClose lives in the shared tool state. It is cleared once read, so this
                // refusal does not also stop the next window from closing.
                ts.CancelClose = false;
                return false;
            }
        }
    }
    removeSnapshotFiles();
    return true;
}

// The history keeps its entries, so a second run goes through the same paths and skips the files
// that are gone.
void frmImage::removeSnapshotFiles()
{
    for (const QString& path : history_.ListBackup()) {
        if (IsExistingFile(path))
            RemoveFile(path);
        forgetSnapshot(path);
    }
}

void frmImage::closeEvent(QCloseEvent* event)
{
    // Already asked and unloaded: a further close event must not prompt again or change the count.
    if (unloaded_) {
        event->accept();
        return;
    }
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

// Runs once per window, from closeEvent or else from the destructor. counted_ is set by
// NewImageWindowFor, so a window created in another way does not lower ImageCount.
void frmImage::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer2->stop();
    if (counted_) {
        counted_ = false;
        --toolState().ImageCount;
    }
}

// ---- module procedures ------------------------------------------------------

bool pictureBuffersFit(int w, int h)
{
    // Only the address space is taken and given back: nothing is written,
    // so the probes cost no time. All three are held at once.
    const int pw = std::max(1, w), ph = std::max(1, h);
    // QImage is null when its memory cannot be had. At 4 bytes per pixel, 10000 x 10000 takes
    // 400,000,000 bytes, three times over. The memory is released on return, so true reserves
    // nothing.
    const QImage picture(pw, ph, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const QImage withoutSelection(pw, ph, QImage::Format_RGB32);
    if (withoutSelection.isNull())
        return false;
    const QImage view(pw, ph, QImage::Format_RGB32);
    return !view.isNull();
}

frmImage* NewImageWindowFor()
{
    ToolState& ts = toolState();
    // The size is checked only for a pending new image. Other windows begin at the start size and
    // get their picture from the caller later.
    if (ts.NewImagePending && !pictureBuffersFit(ts.NewWidth, ts.NewHeight)) {
        // Refused before any window exists. Later windows start from the
        // 4500 x 4500 start size again, so an opened picture is not refused for the
        // size that failed here.
        ts.NewImagePending = false;
        orv::forms::msgBox(QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                               .arg(ts.NewWidth)
                               .arg(ts.NewHeight),
                           orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Critical,
                           QString::fromLatin1(kProgramTitle));
        return nullptr;
    }
    ++ts.ImageCount;
    auto* form = new frmImage;
    form->counted_ = true;
    form->Form_Load();
    mainWindow().showImageWindow(*form);
    // Must follow showImageWindow, which gives the widget its MDI frame. This call then applies
    // the maximized state that Form_Load stored.
    form->attachToSubWindow();
    form->Form_Activate();
    return form;
}

void NewImageWindow() { NewImageWindowFor(); }

void FitToPicture(frmImage& form)
{
    const double w = form.PicMerge->width(), h = form.PicMerge->height();
    geo::resize(form.PicBG, w, h);
    geo::resize(form.Image1, w, h);
    form.Image1->setPicture(form.PicMerge->image());
    // A maximized window keeps its stored normal size, so restoring it later does not shrink it to
    // this picture.
    if (form.WindowState() == vbMaximized)
        return;
    // Both sizes are computed before either is set, because each setter below runs a layout.
    // Unchanged sizes are skipped to save that work.
    const layout::WindowSize s = layout::fitWindow(form.Width(), form.Height(), geo::Width(form.PicBG),
                                                   geo::Height(form.PicBG), units::twipsPerPixelX(),
                                                   units::twipsPerPixelY());
    if (s.width != form.Width())
        form.setWidth(s.width);
    if (s.height != form.Height())
        form.setHeight(s.height);
}

void FitToPicture()
{
    if (frmImage* form = mainWindow().activeForm())
        FitToPicture(*form);
}

void removeAllSnapshotFiles()
{
    for (frmImage* w : openWindows())
        w->removeSnapshotFiles();
    // Comes last, after the windows have taken their own paths out of the registry.
    removeSnapshotRegistry();
}

} // namespace zuvov
