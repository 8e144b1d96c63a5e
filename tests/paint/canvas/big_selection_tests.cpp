// Floating selections far larger than the screen (a big selection at a high
// zoom): what they hold stays in proportion to the picture and the visible
// window, and dragging and committing them still lays the exact pixels back.
// Also the tools on a picture whose image could not be allocated.

#include "canvas_fixture.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"

#include <QApplication>
#include <QTest>

#include <cmath>

using namespace zuvov;
using namespace zuvov::test;
using orv::forms::PictureBox;
using orv::forms::StretchImage;

namespace {

constexpr int kZoom16 = 30; // 16:1
constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;

qint64 area(QSize s) { return static_cast<qint64>(s.width()) * s.height(); }

// No picture box or image control of the window holds or painted with a
// bitmap of more than kMaxPixels.
void expectSmallBitmaps(frmImage& f, const char* when)
{
    for (const PictureBox* box : f.findChildren<PictureBox*>())
        EXPECT_LE(area(box->heldSurfaceSize()), kMaxPixels)
            << when << ": a box of " << box->width() << "x" << box->height();
    for (const StretchImage* view : f.findChildren<StretchImage*>())
        EXPECT_LE(view->largestPaintBuffer(), kMaxPixels) << when;
}

void showWindow(frmImage& f)
{
    f.resize(900, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
}

void settle(frmImage& f)
{
    f.update();
    QApplication::processEvents();
}

} // namespace

using BigSelection = CanvasTest;

TEST_F(BigSelection, RectangleAtSixteenToOneDragsAndCommitsExactly)
{
    frmImage* f = picture(2000, 2000, kZoom16);
    pattern(*f);
    const QImage original = snapshot(*f);
    showWindow(*f);
    settings_.cut = true;
    toolState().CurTool = tool::Select;
    drag(*f, {{0, 0}, {32000, 32000}});
    ASSERT_FALSE(f->PicSelect->isHidden());
    ASSERT_EQ(f->PicSelect->size(), QSize(32000, 32000));
    settle(*f);
    expectSmallBitmaps(*f, "floated");

    // The first drag cuts the source out ("Cut and drag") and moves the
    // selection by (10, 20) image pixels.
    pointAt(*f, 0, 0);
    floating(*f).PicSelect_MouseDown();
    pointAt(*f, 160, 320);
    floating(*f).Timer1_Timer();
    floating(*f).PicSelect_MouseUp();
    settle(*f);
    expectSmallBitmaps(*f, "dragged");
    EXPECT_EQ(f->SelectLeft, 10);
    EXPECT_EQ(f->SelectTop, 20);

    toolState().CurTool = tool::Pointer;
    down(*f, 5, 5);
    up(*f, 5, 5);
    ASSERT_TRUE(f->PicSelect->isHidden());
    settle(*f);
    expectSmallBitmaps(*f, "committed");
    const QRgb hole = orv::toQRgb(orv::translateColor(f->PicSelect->backColor()));
    const QImage& now = f->PicMerge->image();
    ASSERT_EQ(now.size(), original.size());
    long long wrong = 0;
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 2000; ++x) {
            const QRgb want = x < 10 || y < 20 ? hole : original.pixel(x - 10, y - 20);
            wrong += now.pixel(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(BigSelection, FreeFormAtSixteenToOneDragsAndCommitsExactly)
{
    frmImage* f = picture(2000, 2000, kZoom16);
    pattern(*f);
    const QImage original = snapshot(*f);
    showWindow(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{16, 16}, {31984, 16}, {31984, 31984}, {16, 31984}});
    PictureBox* fs = f->PicFreeSelect;
    ASSERT_FALSE(fs->isHidden());
    settle(*f);
    expectSmallBitmaps(*f, "floated");

    // It floats where it was taken, showing the taken pixels only.
    const QImage holder = f->SelHolder->image().copy();
    const QPoint from(int(geo::Left(fs) / 16), int(geo::Top(fs) / 16));
    const QRgb key = orv::toQRgb(kTransparentKey);
    long long taken = 0;
    for (int y = 0; y < holder.height(); ++y)
        for (int x = 0; x < holder.width(); ++x)
            if (holder.pixel(x, y) != key) {
                ++taken;
                ASSERT_EQ(holder.pixel(x, y), original.pixel(from.x() + x, from.y() + y));
            }
    EXPECT_GT(taken, 1990LL * 1990);
    const QRegion region = fs->mask();
    EXPECT_TRUE(fs->rect().contains(region.boundingRect()));
    EXPECT_TRUE(region.contains(QPoint(16000, 16000)));
    EXPECT_FALSE(region.contains(QPoint(0, 0))); // the outline
    // A 16 x 16 block per holder pixel: a key pixel's block is cut out.
    for (int y = 0; y < holder.height(); y += 97)
        for (int x = 0; x < holder.width(); x += 89)
            EXPECT_EQ(region.contains(QPoint(x * 16 + 15, y * 16 + 7)), holder.pixel(x, y) != key) << x << "," << y;

    pointAt(*f, 16, 16);
    floating(*f).PicFreeSelect_MouseDown();
    pointAt(*f, 16 + 160, 16 + 320);
    floating(*f).TimerFS_Timer();
    floating(*f).PicFreeSelect_MouseUp();
    settle(*f);
    expectSmallBitmaps(*f, "dragged");
    const QImage rest = f->Pic1BU->image().copy();
    const QPoint to(int(geo::Left(fs) / 16), int(geo::Top(fs) / 16));
    EXPECT_EQ(to - from, QPoint(10, 20));

    toolState().CurTool = tool::Pointer;
    down(*f, 0, 0);
    up(*f, 0, 0);
    ASSERT_TRUE(fs->isHidden());
    settle(*f);
    expectSmallBitmaps(*f, "committed");
    const QImage& now = f->PicMerge->image();
    long long wrong = 0;
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 2000; ++x) {
            const QPoint h = QPoint(x, y) - to;
            const bool over = holder.rect().contains(h) && holder.pixel(h) != key;
            wrong += now.pixel(x, y) != (over ? holder.pixel(h) : rest.pixel(x, y));
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(BigSelection, FreeFormShowsWhatATransparentBlitOfItsPixelsShowedAtEveryZoom)
{
    // The box used to be drawn by a transparent blit of the holder and cut
    // by the region of that drawing; the box and its region must be those.
    const std::vector<QPointF> lasso{{3, 4}, {60, 2}, {70, 50}, {40, 30}, {10, 70}};
    for (const int level : {0, 5, 12, 13, 14, 15, 16, 17, 19, 30}) {
        frmImage* f = picture(77, 73, level);
        pattern(*f);
        toolState().CurTool = tool::FreeSelect;
        std::vector<QPointF> view;
        for (const QPointF& p : lasso)
            view.push_back(p * f->factor);
        drag(*f, view);
        PictureBox* fs = f->PicFreeSelect;
        ASSERT_FALSE(fs->isHidden()) << level;
        const orv::gdi::Surface& holder = f->SelHolder->surface();
        orv::gdi::Surface reference(fs->width(), fs->height(), kTransparentKey);
        orv::gdi::transparentBlt(reference, 0, 0, fs->width(), fs->height(), holder, 0, 0, holder.width(),
                                 holder.height(), kTransparentKey);
        QRegion want = orv::gdi::regionWithoutColor(reference, kTransparentKey);
        if (want.isEmpty())
            want = QRegion(-1, -1, 1, 1);
        EXPECT_EQ(fs->mask(), want) << "level " << level;
        EXPECT_EQ(fs->image(), reference.image()) << "level " << level;
        toolState().CurTool = tool::Pointer;
        down(*f, 0, 0);
        up(*f, 0, 0);
    }
}

TEST_F(BigSelection, ToolsOnAPictureWithoutAnImageDrawNothingAndSurvive)
{
    frmImage* f = picture(40, 40);
    // A size no bitmap can be allocated for.
    f->PicMerge->setAutoSize(false);
    f->PicMerge->resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ASSERT_TRUE(f->PicMerge->image().isNull());
    for (const int t : {tool::Pointer, tool::Select, tool::FreeSelect, tool::Pen, tool::Eraser, tool::Fill,
                        tool::Line, tool::Polyline, tool::Shapes, tool::ColorShift, tool::Picker}) {
        toolState().CurTool = t;
        for (const int button : {1, 2}) {
            drag(*f, {{5, 5}, {20, 8}, {25, 30}, {6, 28}}, button);
            down(*f, 10, 10, button);
            up(*f, 10, 10, button);
        }
        EXPECT_TRUE(f->PicMerge->image().isNull()) << "tool " << t;
    }
}
