/*
 * Checks UpdateLock, PictureBox and StretchImage without showing a window: widgets are rendered
 * into a QImage and compared pixel by pixel. A PictureBox combines a back colour, a picture and
 * the drawings made on top, and the tests follow which of these survive cls, resizing and
 * clearing. An on-demand box must look the same as an ordinary one while holding no surface until
 * one is asked for. StretchImage is held to painting the exposed part only. Colours given to the
 * box have red in the low byte, while QImage pixels have it in the third.
 */
#include "forms/picture_box.h"
#include "forms/stretch_image.h"
#include "forms/update_lock.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace orv::forms;

TEST(UpdateLock, NestedLocksReleaseAtTheOutermostAndOnExceptions)
{
    QWidget w;
    ASSERT_TRUE(w.updatesEnabled());
    try {
        UpdateLock outer(&w);
        EXPECT_FALSE(w.updatesEnabled());
        {
            UpdateLock inner(&w);
            // Depth is counted for each widget, so the inner lock raises the same count as the
            // outer one.
            EXPECT_EQ(UpdateLock::depth(&w), 2);
        }
        EXPECT_FALSE(w.updatesEnabled()) << "still held by the outer lock";
        // Leaves the scope by unwinding, so only the outer lock's destructor can turn updates back
        // on.
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_EQ(UpdateLock::depth(&w), 0);
}

TEST(UpdateLock, KeepsAWindowThatWasFrozenBeforeFrozenAndSurvivesItsDeletion)
{
    QWidget frozen;
    // The lock has to restore the state it found; simply enabling updates at the end would thaw a
    // widget that somebody else froze.
    frozen.setUpdatesEnabled(false);
    {
        UpdateLock lock(&frozen);
        lock.release();
        // A second release must do nothing, and the destructor comes as a third; counting any of
        // these again would upset the depth.
        lock.release();
        EXPECT_EQ(UpdateLock::depth(&frozen), 0);
    }
    EXPECT_FALSE(frozen.updatesEnabled());

    auto gone = std::make_unique<QWidget>();
    {
        UpdateLock lock(gone.get());
        // The widget dies while locked, so the lock's destructor must notice this and not touch
        // it.
        gone.reset();
    }
    // A null widget is accepted and locks nothing; getting past this line is the check.
    UpdateLock none(nullptr);
}

namespace {
// The set high bit marks a system colour, and the low byte is its index, so it has to be
// translated before it is used as a pixel.
constexpr orv::OleColor kButtonFace = 0x8000000Fu;

// Red moves by 40 for each column and green by 60 for each row, modulo 256, so a sample that is
// one pixel off in either direction has a different colour.
QImage picture(int w, int h)
{
    QImage p(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, (x + y) * 17 % 256));
    return p;
}
} // namespace

TEST(PictureBox, BackColourAndSystemColoursAndRender)
{
    PictureBox box;
    box.resize(6, 4);
    EXPECT_EQ(box.backColor(), kButtonFace);
    // The far corner of the 6 by 4 box: the resize must already have reached the image, although
    // the box was not shown.
    EXPECT_EQ(box.image().pixel(5, 3), orv::toQRgb(kButtonFace));
    box.setBackColor(0x80000005u); // window colour: white in the classic table
    EXPECT_EQ(box.image().pixel(0, 0), orv::toQRgb(orv::translateColor(0x80000005u)));
    box.setBackColor(orv::RGB(255, 0, 0));
    EXPECT_EQ(box.image().pixel(2, 2), qRgb(255, 0, 0)) << "0x00BBGGRR: red in the low byte";
    EXPECT_EQ(box.image().format(), QImage::Format_RGB32);

    box.image().setPixel(1, 1, qRgb(0, 0, 255));
    box.refresh();
    QImage shown(box.size(), QImage::Format_RGB32);
    box.render(&shown);
    EXPECT_EQ(shown.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(PictureBox, AutoSizeClsAndPictureFromImage)
{
    PictureBox box;
    box.setBackColor(orv::RGB(255, 255, 255));
    box.resize(50, 50);
    box.setAutoSize(true);
    const QImage pic = picture(7, 5);
    // With automatic sizing on, setting the picture shrinks the box from 50 by 50 to 7 by 5, and
    // the picture then covers the whole image.
    box.setPicture(pic);
    EXPECT_EQ(box.size(), QSize(7, 5));
    EXPECT_EQ(box.scaleWidth(), 7);
    EXPECT_EQ(box.image(), pic);

    // Drawings go with Cls; the Picture stays.
    box.image().setPixel(3, 3, qRgb(1, 1, 1));
    box.cls();
    EXPECT_EQ(box.image(), pic);

    // Picture = Image keeps the drawing through the next Cls.
    box.image().setPixel(3, 3, qRgb(1, 1, 1));
    // Makes the current image, drawing included, the new picture, so the cls that follows restores
    // the drawn pixel instead of removing it.
    box.pictureFromImage();
    box.cls();
    EXPECT_EQ(box.image().pixel(3, 3), qRgb(1, 1, 1));

    // Growing keeps the drawing and fills the new part with the back colour.
    box.setAutoSize(false);
    box.resize(10, 6);
    EXPECT_EQ(box.image().size(), QSize(10, 6));
    EXPECT_EQ(box.image().pixel(3, 3), qRgb(1, 1, 1));
    EXPECT_EQ(box.image().pixel(9, 5), qRgb(255, 255, 255));

    // The drawn pixel had become part of the picture, so it goes too and the back colour shows.
    box.clearPicture();
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(box.image().pixel(3, 3), qRgb(255, 255, 255));

    // Works hidden, as the work pictures do.
    PictureBox hidden;
    hidden.hide();
    hidden.setAutoSize(true);
    hidden.setPicture(pic);
    EXPECT_EQ(hidden.image().size(), QSize(7, 5));
}

TEST(PictureBox, ReportsMouseInBasicTerms)
{
    PictureBox box;
    box.resize(20, 20);
    QSignalSpy down(&box, &PictureBox::mouseDown);
    QSignalSpy up(&box, &PictureBox::mouseUp);
    QSignalSpy dbl(&box, &PictureBox::doubleClicked);
    QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(4, 5));
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, QPoint(6, 7));
    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    ASSERT_GE(down.size(), 1);
    // The arguments are button, shift state, x and y. The right button is 2, and Shift (1) plus
    // Control (2) make 3.
    EXPECT_EQ(down[0][0].toInt(), 2);
    EXPECT_EQ(down[0][1].toInt(), 3);
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 4.0f);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 5.0f);
    EXPECT_EQ(up[0][0].toInt(), 2);
    EXPECT_EQ(dbl.size(), 1);
    EXPECT_EQ(down.size(), 1) << "a double click is no second press";
}

TEST(StretchImage, PaintsNearestNeighbourOfTheVisiblePartOnly)
{
    const QImage pic = picture(9, 7);
    QWidget frame;
    frame.resize(120, 90);
    StretchImage view(&frame);
    view.setPicture(pic);
    // 16:1 zoom, scrolled so that only a middle part is visible.
    view.setGeometry(-37, -29, 9 * 16, 7 * 16);

    QImage shown(frame.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    frame.render(&shown);
    int mismatches = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // Converts frame to view coordinates: frame (0, 0) is view (37, 29), which at 16:1 is
            // picture pixel (2, 1).
            const int vx = x + 37, vy = y + 29;
            // The view ends at frame x 107 and y 83; beyond that the frame itself shows.
            if (vx >= view.width() || vy >= view.height())
                continue;
            if (shown.pixel(x, y) != pic.pixel(vx / 16, vy / 16))
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(view.largestPaintBuffer(), 0);
    // The limit is 10800 pixels, while scaling the whole picture would take 144 * 112, or 16128.
    EXPECT_LE(view.largestPaintBuffer(), 120 * 90) << "never more than the visible area";
}

TEST(StretchImage, HugeZoomAllocatesOnlyWhatIsExposed)
{
    const QImage pic = picture(2000, 1500);
    QWidget frame;
    frame.resize(200, 100);
    StretchImage view(&frame);
    view.setPicture(pic);
    // Scaled in full this would be 768 million pixels; the 200 by 100 frame exposes 20000 of them.
    view.setGeometry(-15000, -9000, 2000 * 16, 1500 * 16); // 32000 x 24000
    QImage shown(frame.size(), QImage::Format_RGB32);
    frame.render(&shown);
    EXPECT_LE(view.largestPaintBuffer(), 200 * 100);
    // Integer division gives picture pixel (937, 562) here and (949, 568) in the opposite corner.
    EXPECT_EQ(shown.pixel(0, 0), pic.pixel(15000 / 16, 9000 / 16));
    EXPECT_EQ(shown.pixel(199, 99), pic.pixel(15199 / 16, 9099 / 16));
}

TEST(StretchImage, ShrinkingAndUnstretchedMapping)
{
    StretchImage view;
    // Without a picture there is nothing to map to, which is reported as (-1, -1).
    EXPECT_EQ(view.sourcePixel(0, 0), QPoint(-1, -1));
    view.setPicture(picture(10, 9));
    view.resize(4, 3);
    // floor(x * 10 / 4), floor(y * 9 / 3)
    EXPECT_EQ(view.sourcePixel(0, 0), QPoint(0, 0));
    EXPECT_EQ(view.sourcePixel(1, 1), QPoint(2, 3));
    // 3 * 10 / 4 is 7.5 and rounds down to 7; 2 * 9 / 3 is exactly 6.
    EXPECT_EQ(view.sourcePixel(3, 2), QPoint(7, 6));
    QImage shown(view.size(), QImage::Format_RGB32);
    view.render(&shown);
    EXPECT_EQ(shown.pixel(3, 2), picture(10, 9).pixel(7, 6));

    view.setStretch(false);
    EXPECT_EQ(view.size(), QSize(10, 9)) << "unstretched, the control takes the picture's size";
    EXPECT_EQ(view.sourcePixel(5, 4), QPoint(5, 4));
}

TEST(PictureBox, ItsDrawingStateDrawsOnTheCurrentSize)
{
    PictureBox box; // never shown: no resize events reach it
    box.setBackColor(orv::RGB(255, 255, 255));
    box.resize(4, 4);
    // Resized twice so that drawing state still tied to the 4 by 4 surface would fail at (11, 8).
    box.resize(12, 9);
    EXPECT_EQ(box.dc().SetPixel(11, 8, orv::RGB(255, 0, 0)), orv::RGB(255, 0, 0));
    EXPECT_EQ(box.image().pixel(11, 8), qRgb(255, 0, 0));
    EXPECT_EQ(box.surface().pixel(11, 8), orv::RGB(255, 0, 0));
    // One past the right edge: the valid columns are 0 to 11.
    EXPECT_EQ(box.dc().GetPixel(12, 8), orv::gdi::CLR_INVALID);

    box.dc().setCurrentXY(5, 6);
    // Besides removing the drawing, cls puts the current position back to the origin.
    box.cls();
    EXPECT_EQ(box.dc().currentX(), 0.0);
    EXPECT_EQ(box.dc().currentY(), 0.0);
    EXPECT_EQ(box.surface().pixel(11, 8), orv::RGB(255, 255, 255));
}

namespace {
// What a box shows in its rectangle r, painted as the screen would.
QImage shown(PictureBox& box, const QRect& r)
{
    QImage out(r.size(), QImage::Format_RGB32);
    // Anything the box does not paint stays magenta, so painting too little or too much shows in a
    // comparison.
    out.fill(Qt::magenta);
    // The top left of r lands at (0, 0) of the output. The window background is left out, so the
    // pixels come from the box's own painting.
    box.render(&out, QPoint(), QRegion(r), QWidget::DrawChildren);
    return out;
}
} // namespace

TEST(PictureBox, OnDemandShowsAndDrawsAsAnOrdinaryBox)
{
    // The same steps on an ordinary box and an on-demand one: the same
    // pixels on screen and in the image at every step.
    QImage pic(5, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            pic.setPixel(x, y, qRgb(x * 40, y * 60, 7));
    PictureBox plain, lazy;
    lazy.setSurfaceOnDemand(true);
    // Steps are functions so that the same sequence can be replayed on both boxes; they build on
    // each other, and their order matters.
    const std::function<void(PictureBox&)> steps[] = {
        [](PictureBox& b) { b.setBackColor(orv::RGB(10, 20, 30)); b.resize(12, 9); },
        [&pic](PictureBox& b) { b.setPicture(pic); },
        [](PictureBox& b) { b.surface().setPixel(8, 6, orv::RGB(255, 0, 0)); },
        [](PictureBox& b) { b.resize(20, 7); }, // drawings kept where they fit
        [](PictureBox& b) { b.cls(); },
        [](PictureBox& b) { b.resize(6, 3); },
        [](PictureBox& b) { b.clearPicture(); },
    };
    int i = 0;
    for (const auto& step : steps) {
        step(plain);
        step(lazy);
        // Larger than any size the steps use, so the area outside the box is compared as well.
        const QRect all(0, 0, 24, 12);
        EXPECT_EQ(shown(plain, all), shown(lazy, all)) << "step " << i;
        ++i;
    }
    // Must come before image(), which creates the surface. The surface() call in the third step
    // created one too, so the later steps must have let it go.
    EXPECT_FALSE(lazy.holdsSurface()) << "cleared, resized and shown: nothing was asked for";
    EXPECT_EQ(plain.image(), lazy.image());
    EXPECT_TRUE(lazy.holdsSurface());
}

TEST(PictureBox, OnDemandBoxOfAnySizeHoldsNothingUntilAsked)
{
    PictureBox box;
    box.setSurfaceOnDemand(true);
    box.setBackColor(orv::RGB(0, 128, 0));
    // 1.6 billion pixels, about 6.4 GB at four bytes each, if the surface were really allocated.
    box.resize(40000, 40000);
    box.cls();
    box.setPictureStretched(true);
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(qRgb(1, 2, 3));
    pic.setPixel(1, 1, qRgb(200, 100, 50));
    box.setPicture(pic);
    EXPECT_TRUE(box.heldSurfaceSize().isEmpty());
    // Painting a window of it costs that window.
    const QImage corner = shown(box, QRect(19990, 19990, 20, 20));
    EXPECT_TRUE(box.heldSurfaceSize().isEmpty());
    // Corner pixel (9, 9) is box pixel 19999 and (10, 10) is 20000. Each of the two picture
    // columns covers 20000 box pixels, so the colour changes exactly between them.
    EXPECT_EQ(corner.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(corner.pixel(9, 9), qRgb(1, 2, 3));
    EXPECT_EQ(corner.pixel(10, 10), qRgb(200, 100, 50));
}

TEST(PictureBox, StretchedPictureSamplesPixelCentres)
{
    // Each box pixel shows the picture pixel under its centre, zooming in
    // and out, in the image and on screen alike.
    QImage pic(7, 3, QImage::Format_RGB32);
    // Each picture pixel carries its own coordinates in red and green, so a wrong colour tells
    // which pixel was sampled instead.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            pic.setPixel(x, y, qRgb(x, y, 9));
    // Covers the same size, whole-number zoom, shrinking, uneven zoom and a single pixel, which
    // must show the picture's middle, (3, 1).
    for (const QSize size : {QSize(7, 3), QSize(21, 6), QSize(3, 2), QSize(10, 5), QSize(1, 1)}) {
        for (const bool onDemand : {false, true}) {
            PictureBox box;
            box.setSurfaceOnDemand(onDemand);
            box.setPictureStretched(true);
            box.resize(size);
            box.setPicture(pic);
            // Taken before image() is called, so the on-demand box is painted while it holds no
            // surface.
            const QImage screen = shown(box, box.rect());
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // The half makes this differ from StretchImage, which maps the left edge: with
                    // 7 columns shown in 3, x = 1 gives 1.5 * 7 / 3 = 3.5, so column 3, where the
                    // left edge would give 2.
                    const int sx = int(std::floor((x + 0.5) * 7 / size.width()));
                    const int sy = int(std::floor((y + 0.5) * 3 / size.height()));
                    EXPECT_EQ(screen.pixel(x, y), pic.pixel(sx, sy)) << size.width() << "x" << size.height();
                    EXPECT_EQ(box.image().pixel(x, y), pic.pixel(sx, sy)) << size.width() << "x" << size.height();
                }
        }
    }
}
