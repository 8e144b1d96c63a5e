#include "canvas/floating_items.h"

#include "canvas/canvas_tool.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "gdi/gdi.h"
#include "controls/pointer.h"
#include "units/units.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zuvov {

using orv::OleColor;
using orv::forms::PictureBox;
using orv::gdi::Surface;

namespace {

constexpr OleColor kBlack = orv::RGB(0, 0, 0);
constexpr OleColor kWhite = orv::RGB(255, 255, 255);

// The hourglass for as long as a long pixel loop runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Which pixels of the lasso's box (left, top) - (right, bottom) lie inside
// the closed outline drawn in black on `mask`: a copy of the box with a free
// margin all round is filled in black from the margin, so the outside is
// found wherever the lasso touches the picture's edges. Pixels beyond the
// mask count as outline; so does the margin on each side in `walled`, where
// the lasso's box went on beyond the picture. White in the result is inside;
// the result's (1, 1) is the box's top-left pixel.
struct Walls {
    bool left = false, top = false, right = false, bottom = false;
};

Surface lassoInside(const Surface& mask, int left, int top, int right, int bottom, Walls walled)
{
    const int pw = right - left + 3, ph = bottom - top + 3;
    Surface pad(pw, ph, kWhite);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!mask.contains(x, y) || mask.pixel(x, y) == kBlack)
                pad.setPixel(x - left + 1, y - top + 1, kBlack);
    for (int y = 0; y < ph; ++y) {
        if (walled.left)
            pad.setPixel(0, y, kBlack);
        if (walled.right)
            pad.setPixel(pw - 1, y, kBlack);
    }
    for (int x = 0; x < pw; ++x) {
        if (walled.top)
            pad.setPixel(x, 0, kBlack);
        if (walled.bottom)
            pad.setPixel(x, ph - 1, kBlack);
    }
    // With walls the margin falls apart into pieces: fill from each.
    auto fillFrom = [&pad](int x, int y) {
        if (pad.pixel(x, y) == kWhite)
            orv::gdi::floodFill(pad, x, y, kWhite, orv::gdi::FLOODFILLSURFACE, kBlack);
    };
    for (int x = 0; x < pw; ++x) {
        fillFrom(x, 0);
        fillFrom(x, ph - 1);
    }
    for (int y = 0; y < ph; ++y) {
        fillFrom(0, y);
        fillFrom(pw - 1, y);
    }
    return pad;
}

// A view length in image pixels, truncated; a quotient that is a whole
// number but for the rounding of the division (a box placed at 7 x 1/3 and
// read back at 1:3) counts as that number.
int imageWhole(double view, double f)
{
    const double v = view / f;
    const double r = std::round(v);
    return std::abs(v - r) < 1e-6 ? int(r) : int(std::trunc(v));
}

// The region of a box of w x h pixels showing `picture` stretched
// (PictureBox::stretchSource) without its pixels of `key`, worked out on
// the picture: no box-sized bitmap is needed. Rows of the box that show the
// same runs share one band, as regionWithoutColor makes them.
QRegion stretchedRegionWithoutColor(const QImage& picture, int w, int h, OleColor key)
{
    QRegion region;
    if (picture.isNull() || w <= 0 || h <= 0)
        return region;
    const int pw = picture.width(), ph = picture.height();
    // first[s]: the first box index showing source index s or a later one.
    auto firsts = [](int boxLength, int pictureLength) {
        std::vector<int> first(static_cast<size_t>(pictureLength) + 1, boxLength);
        for (int d = boxLength - 1; d >= 0; --d)
            first[static_cast<size_t>(PictureBox::stretchSource(d, boxLength, pictureLength))] = d;
        for (int s = pictureLength - 1; s >= 0; --s)
            first[static_cast<size_t>(s)] = std::min(first[static_cast<size_t>(s)], first[static_cast<size_t>(s) + 1]);
        return first;
    };
    const std::vector<int> col = firsts(w, pw), row = firsts(h, ph);
    const QImage src = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const QRgb k = Surface::toNative(key) & 0x00FFFFFFu;
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band, runs;
    int bandTop = 0;
    auto flush = [&](int bottom) {
        if (bottom > bandTop)
            for (const auto& [x0, x1] : band)
                rects.emplace_back(x0, bandTop, x1 - x0, bottom - bandTop);
    };
    for (int sy = 0; sy < ph; ++sy) {
        const int y0 = row[static_cast<size_t>(sy)], y1 = row[static_cast<size_t>(sy) + 1];
        if (y1 <= y0)
            continue; // this source row shows nowhere
        runs.clear();
        const auto* p = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        int x = 0;
        while (x < pw) {
            while (x < pw && (p[x] & 0x00FFFFFFu) == k)
                ++x;
            const int start = x;
            while (x < pw && (p[x] & 0x00FFFFFFu) != k)
                ++x;
            const int b0 = col[static_cast<size_t>(start)], b1 = col[static_cast<size_t>(x)];
            if (b1 <= b0)
                continue;
            if (!runs.empty() && runs.back().second == b0)
                runs.back().second = b1; // source columns that show nowhere joined two runs
            else
                runs.emplace_back(b0, b1);
        }
        if (runs != band) {
            flush(y0);
            band.swap(runs);
            bandTop = y0;
        }
    }
    flush(h);
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace

FloatingItems::FloatingItems(frmImage& form, CanvasContext* view) : form_(form), view_(view)
{
    using orv::forms::StretchImage;
    connect(form.PicSelect, &PictureBox::mouseDown, this, [this] { PicSelect_MouseDown(); });
    connect(form.PicSelect, &PictureBox::mouseUp, this, [this] { PicSelect_MouseUp(); });
    // The selection's image passes its press and release on to the box.
    connect(form.SelectImage, &StretchImage::mouseDown, this, [this] { PicSelect_MouseDown(); });
    connect(form.SelectImage, &StretchImage::mouseUp, this, [this] { PicSelect_MouseUp(); });
    connect(form.SelectImage, &StretchImage::mouseMove, this,
            [this](int, int, float x, float y) { SelectImage_MouseMove(x, y); });
    connect(form.PicFreeSelect, &PictureBox::mouseDown, this, [this] { PicFreeSelect_MouseDown(); });
    connect(form.PicFreeSelect, &PictureBox::mouseUp, this, [this] { PicFreeSelect_MouseUp(); });
    connect(form.PicFreeSelect, &PictureBox::mouseMove, this,
            [this](int, int, float x, float y) { PicFreeSelect_MouseMove(x, y); });
    form.lbltext->installEventFilter(this);
    connect(form.Timer1, &QTimer::timeout, this, &FloatingItems::Timer1_Timer);
    connect(form.TimerFS, &QTimer::timeout, this, &FloatingItems::TimerFS_Timer);
    connect(form.Timer3, &QTimer::timeout, this, &FloatingItems::Timer3_Timer);
    form.SelectImage->setCursor(Qt::SizeAllCursor);
    form.PicFreeSelect->setCursor(Qt::SizeAllCursor);
    form.SelectImage->setMouseTracking(true);
    form.PicFreeSelect->setMouseTracking(true);
}

bool FloatingItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_.lbltext) {
        if (event->type() == QEvent::MouseButtonPress)
            lbltext_MouseDown();
        else if (event->type() == QEvent::MouseButtonRelease)
            lbltext_MouseUp();
    }
    return QObject::eventFilter(watched, event);
}

void FloatingItems::showPicture()
{
    if (view_)
        view_->showPicture();
    else
        form_.Image1->setPicture(form_.PicMerge->image());
}

QPoint FloatingItems::snappedPointer()
{
    const QPoint p = orv::pointer().pos();
    ToolState& ts = toolState();
    ts.CursorPos.X = p.x();
    ts.CursorPos.Y = p.y();
    const double f = form_.factor;
    auto snap = [f](std::int32_t v) { return geo::pixel(std::floor(v / f) * f); };
    return {snap(ts.CursorPos.X), snap(ts.CursorPos.Y)};
}

void FloatingItems::floatingMarks(QWidget* item, double x, double y)
{
    form_.setPointerMarks(geo::Left(form_.PicBG) + geo::Left(item) + x, geo::Top(form_.PicBG) + geo::Top(item) + y);
    const double f = form_.factor;
    form_.setReadout(static_cast<long long>(std::floor(x / f)), static_cast<long long>(std::floor(y / f)));
}

// ---- settling ---------------------------------------------------------------

bool FloatingItems::printText()
{
    QLabel* label = form_.lbltext;
    if (label->isHidden())
        return false;
    const double f = form_.factor;
    orv::gdi::DC& dc = form_.PicMerge->dc();
    // The label shows the text at the zoom's scale; the picture takes it at 1:1.
    QFont font = label->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() / f);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, geo::pixel(font.pixelSize() / f)));
    dc.setFont(font);
    dc.setPenColor(orv::fromQColor(label->palette().color(QPalette::WindowText)));
    dc.setCurrentXY(geo::Left(label) / f, geo::Top(label) / f);
    const orv::gdi::BkMode mode = dc.bkMode();
    dc.SetBkMode(orv::gdi::TRANSPARENT);
    dc.Print(label->text());
    dc.SetBkMode(mode);
    label->hide();
    return true;
}

bool FloatingItems::commitRect()
{
    QWidget* sel = form_.PicSelect;
    if (sel->isHidden())
        return false;
    rectFromBox();
    sel->hide();
    form_.SelectShape->hide();
    const int w = geo::pixel(form_.Selectwidth), h = geo::pixel(form_.Selectheight);
    orv::gdi::stretchBlt(form_.PicMerge->surface(), geo::pixel(form_.SelectLeft), geo::pixel(form_.SelectTop), w, h,
                         form_.SelHolder->surface(), 0, 0, w, h, orv::gdi::SRCCOPY);
    showPicture();
    mainWindow().setCutCopyEnabled(false);
    form_.Backup();
    form_.selecting = false;
    toolState().SelPasted = false;
    rectSourcePending_ = false;
    return true;
}

bool FloatingItems::commitFree()
{
    PictureBox* fs = form_.PicFreeSelect;
    if (fs->isHidden())
        return false;
    const double f = form_.factor;
    const Surface& holder = form_.SelHolder->surface();
    orv::gdi::transparentBlt(form_.Pic1BU->surface(), imageWhole(geo::Left(fs), f), imageWhole(geo::Top(fs), f),
                             imageWhole(geo::Width(fs), f), imageWhole(geo::Height(fs), f), holder, 0, 0,
                             holder.width(), holder.height(), kTransparentKey);
    form_.PicMerge->setPicture(form_.Pic1BU->image());
    showPicture();
    fs->hide();
    fs->clearPicture();
    freeCut_ = false;
    form_.Backup();
    form_.SkipLasso = true;
    toolState().SelPasted = false;
    return true;
}

bool FloatingItems::freeHoldsLiftedPixels() const
{
    return freeCut_ && !form_.PicFreeSelect->isHidden() && !toolState().FreePasted;
}

bool FloatingItems::freeSourceIntact() const
{
    return !freeCut_ && !freeDragged_ && !form_.PicFreeSelect->isHidden() && !toolState().FreePasted;
}

void FloatingItems::followZoom(double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0 || ratio == 1)
        return;
    PictureBox* fs = form_.PicFreeSelect;
    if (!fs->isHidden()) {
        geo::place(fs, geo::Left(fs) * ratio, geo::Top(fs) * ratio, geo::Width(fs) * ratio, geo::Height(fs) * ratio);
        ShapeMe(kTransparentKey, true, nullptr, fs);
    }
    QLabel* text = form_.lbltext;
    if (!text->isHidden()) {
        const double left = geo::Left(text) * ratio, top = geo::Top(text) * ratio;
        QFont font = text->font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * ratio);
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, geo::pixel(font.pixelSize() * ratio)));
        text->setFont(font);
        text->adjustSize();
        geo::move(text, left, top);
    }
}

// ---- drags ------------------------------------------------------------------

void FloatingItems::grab(QWidget* item, int& offsetX, int& offsetY, QTimer* follower)
{
    const QPoint p = snappedPointer();
    offsetX = geo::pixel(p.x() - geo::Left(item));
    offsetY = geo::pixel(p.y() - geo::Top(item));
    follower->start();
}

void FloatingItems::follow(QWidget* item, int offsetX, int offsetY)
{
    const QPoint p = snappedPointer();
    geo::move(item, p.x() - offsetX, p.y() - offsetY);
}

void FloatingItems::rectFromBox()
{
    const double f = form_.factor;
    QWidget* sel = form_.PicSelect;
    form_.SelectLeft = geo::Left(sel) / f;
    form_.SelectTop = geo::Top(sel) / f;
    form_.Selectwidth = geo::Width(sel) / f;
    form_.Selectheight = geo::Height(sel) / f;
}

void FloatingItems::PicSelect_MouseDown()
{
    const bool first = std::exchange(rectSourcePending_, false);
    if (first && !toolState().SelPasted && toolSettings().cutAndDrag()) {
        // The source becomes a hole in the box's back colour. SelectImage
        // still shows the selected pixels above the cleared box.
        form_.PicSelect->cls();
        const QRect hole(geo::pixel(form_.SelectLeft), geo::pixel(form_.SelectTop), geo::pixel(form_.Selectwidth),
                         geo::pixel(form_.Selectheight));
        form_.PicMerge->dc().FillRect(hole, orv::translateColor(form_.PicSelect->backColor()));
        form_.PicMerge->refresh();
        showPicture();
    }
    grab(form_.PicSelect, form_.SelectpicX, form_.SelectpicY, form_.Timer1);
}

void FloatingItems::Timer1_Timer()
{
    follow(form_.PicSelect, form_.SelectpicX, form_.SelectpicY);
}

void FloatingItems::PicSelect_MouseUp()
{
    form_.Timer1->stop();
    rectFromBox();
}

void FloatingItems::PicFreeSelect_MouseDown()
{
    if (!toolState().FreePasted) {
        // The lasso outline goes; a "Cut and drag" hole shows at the source.
        form_.PicMerge->setPicture(form_.Pic1BU->image());
        showPicture();
    }
    freeDragged_ = true;
    grab(form_.PicFreeSelect, form_.SelectpicX, form_.SelectpicY, form_.TimerFS);
}

void FloatingItems::TimerFS_Timer()
{
    follow(form_.PicFreeSelect, form_.SelectpicX, form_.SelectpicY);
}

void FloatingItems::PicFreeSelect_MouseUp()
{
    form_.TimerFS->stop();
    form_.Pic1BU->setPicture(form_.PicMerge->image());
}

void FloatingItems::lbltext_MouseDown()
{
    grab(form_.lbltext, form_.TextpicX, form_.TextpicY, form_.Timer3);
}

void FloatingItems::Timer3_Timer()
{
    follow(form_.lbltext, form_.TextpicX, form_.TextpicY);
}

void FloatingItems::lbltext_MouseUp() { form_.Timer3->stop(); }

void FloatingItems::SelectImage_MouseMove(float x, float y) { floatingMarks(form_.PicSelect, x, y); }

void FloatingItems::PicFreeSelect_MouseMove(float x, float y)
{
    // While dragged the box's scale is points.
    const double s = form_.TimerFS->isActive() ? orv::units::twipsPerPixelX() / 20.0 : 1.0;
    floatingMarks(form_.PicFreeSelect, x * s, y * s);
}

// ---- module procedures --------------------------------------------------------

void CopySelection(frmImage& form, PictureBox* src, PictureBox* holder)
{
    if (!src || !holder)
        return;
    holder->clearPicture();
    geo::resize(holder, form.Selectwidth, form.Selectheight);
    holder->cls();
    const int w = geo::pixel(form.Selectwidth), h = geo::pixel(form.Selectheight);
    orv::gdi::stretchBlt(holder->surface(), 0, 0, w, h, src->surface(), geo::pixel(form.SelectLeft),
                         geo::pixel(form.SelectTop), w, h, orv::gdi::SRCCOPY);
    holder->pictureFromImage();
    holder->refresh();
    if (ToolCanvas* canvas = toolCanvasOf(form))
        canvas->floating().rectTaken();
}

void CopySelection(PictureBox* src, PictureBox* holder, QWidget*)
{
    if (frmImage* form = mainWindow().activeForm())
        CopySelection(*form, src, holder);
}

void MakeSelection(frmImage& w)
{
    const WaitCursor wait;
    // Nothing beyond the picture can be taken: the work stays within it,
    // however far outside the lasso went (at 1:16 a drag across the screen
    // spans tens of thousands of image pixels). Beyond the picture is all
    // outline, so the picture's edges wall in what the lasso crossed.
    const QSize size = w.PicMerge->surface().size();
    const Walls walled{w.LassoLeft < 0, w.LassoTop < 0, w.LassoRight > size.width(), w.LassoBottom > size.height()};
    const int left = std::max(w.LassoLeft, 0), top = std::max(w.LassoTop, 0);
    const int right = std::min(w.LassoRight, size.width()), bottom = std::min(w.LassoBottom, size.height());
    if (right <= left || bottom <= top) {
        // Nothing to float: the picture loses the outline again.
        w.PicMerge->setPicture(w.Pic1BU->image());
        w.Image1->setPicture(w.PicMerge->image());
        return;
    }
    const double f = w.factor;
    PictureBox* fs = w.PicFreeSelect;
    fs->clearPicture();
    geo::resize(fs, (right - left) * f, (bottom - top) * f);
    w.SelHolder->clearPicture();
    w.SelHolder->resize(right - left, bottom - top);
    w.SelHolder->cls();
    geo::move(fs, left * f, top * f);

    const Surface inside = lassoInside(w.PicMask->surface(), left, top, right, bottom, walled);
    const Surface& merge = w.PicMerge->surface();
    Surface& holder = w.SelHolder->surface();
    Surface& rest = w.Pic1BU->surface();
    const bool cut = toolSettings().cutAndDrag();
    const OleColor hole = orv::translateColor(w.PicMerge->backColor());
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (inside.pixel(x - left + 1, y - top + 1) == kBlack || !merge.contains(x, y))
                continue;
            holder.setPixel(x - left, y - top, merge.pixel(x, y));
            if (cut)
                rest.setPixel(x, y, hole);
        }
    }
    // The box shows the holder stretched to the zoom; its back colour is the
    // key, so the holder's key pixels show as key, as a transparent blit
    // onto the box would leave them.
    fs->setPicture(holder.image());
    w.PicMerge->refresh();
    w.Image1->setPicture(w.PicMerge->image());
    ShapeMe(kTransparentKey, true, nullptr, fs);
    fs->show();
    fs->raise();
    if (ToolCanvas* canvas = toolCanvasOf(w))
        canvas->floating().freeTaken(cut);
    w.LassoLeft = w.LassoTop = w.LassoRight = w.LassoBottom = 0;
}

void ShapeMe(OleColor color, bool, QWidget*, QWidget* name2)
{
    if (!name2)
        return;
    QRegion region;
    auto* box = qobject_cast<PictureBox*>(name2);
    if (box && box->surfaceOnDemand() && !box->holdsSurface() && box->pictureStretched() && box->hasPicture())
        region = stretchedRegionWithoutColor(box->picture(), box->width(), box->height(), color);
    else if (box)
        region = orv::gdi::regionWithoutColor(box->surface(), color);
    else
        region = orv::gdi::regionWithoutColor(Surface(name2->grab().toImage()), color);
    // An empty region would mean no region at all: the whole box would show.
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    name2->setMask(region);
}

} // namespace zuvov
