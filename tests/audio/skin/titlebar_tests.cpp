/*
 * Tests a window title bar and a small etched separator line. Parts of the title bar are laid out
 * in twips, 15 to a pixel, while mouse positions are pixels, and the fixture converts between the
 * two. Synthetic mouse events go through Qt's normal delivery, so the bar does its own hit
 * testing. A recording window mover notes drags instead of moving anything, and a scripted pointer
 * says which widget lies under the mouse. Changes to the caption or the button flags move the
 * parts only after SizeIt, so tests call it before reading positions.
 */
#include "titlebar.h"
#include "line3d.h"
#include "pointer.h"
#include "window_mover.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::skin;

namespace {

// The offscreen platform finds no widget under a point: say which one.
struct OverPointer : ScriptedPointer {
    QWidget* over = nullptr;
    QWidget* widgetAt(QPoint) const override { return over; }
};

// Installs the fake mover and pointer globally and takes them out again in the destructor, before
// the members they point to are destroyed. The window owns the bar.
struct Host {
    QWidget window;
    WMTitleBar* bar = new WMTitleBar(&window);
    RecordingWindowMover mover;
    OverPointer ptr;
    Host()
    {
        setWindowMover(&mover);
        setPointerService(&ptr);
        window.resize(565, 581);
        bar->setGeometry(0, 0, 565, 40); // 8475 twips wide, asked 600 high
        bar->SizeIt();
    }
    ~Host()
    {
        setWindowMover(nullptr);
        setPointerService(nullptr);
    }
    // Gives the middle of a part in pixels, ready for the mouse helpers. The part must be visible
    // and laid out, or the point means nothing.
    QPoint centreOf(WMTitleBar::Part p) const
    {
        const QRect t = bar->partTwips(p);
        return QPoint((t.left() + t.width() / 2) / 15, (t.top() + t.height() / 2) / 15);
    }
    void press(QPoint at, Qt::MouseButton b)
    {
        // The button is passed twice, as the one that changed and as the one now held. In a
        // release the held set is empty, and a move here has no button at all, which makes it a
        // plain hover. sendEvent delivers at once, so the effects can be checked on the next line.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(bar->mapToGlobal(at)), b, b, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    void release(QPoint at, Qt::MouseButton b)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), QPointF(bar->mapToGlobal(at)), b, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    void move(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
};

} // namespace

TEST(TitleBar, HeightIsForcedAndEndsFrameTheMiddle)
{
    Host h;
    EXPECT_EQ(h.bar->height() * 15, 360);
    // The left end takes 375 twips and the right end 435, together the 810 taken off the middle.
    // The asked height of 40 pixels has become 24, which is 360 twips.
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::MidImage), QRect(375, 0, 8475 - 810, 360));
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::RightImage).left(), 8475 - 435);
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::CloseImage).top(), 30);
    // Narrower than its two ends: a middle of width 0.
    h.bar->resize(40, 24);
    h.bar->SizeIt();
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::MidImage).width(), 0);
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::RightImage).left(), 375);
}

TEST(TitleBar, CaptionLeftModesRoundHalfToEven)
{
    // 8475 / 2 - 500 = 3737.5 -> 3738.
    EXPECT_EQ(WMTitleBar::captionLeftFor(0, 8475, 1000, 420), 3738);
    // An unknown mode is treated like mode 0, which centres over the full width.
    EXPECT_EQ(WMTitleBar::captionLeftFor(7, 8475, 1000, 420), 3738);
    EXPECT_EQ(WMTitleBar::captionLeftFor(1, 8475, 1000, 420), 3748);  // (8075 + 420) / 2 - 500 = 3747.5
    // Mode 2 leaves out two button slots of 400 twips: (8475 - 800 + 420) / 2 - 500. Mode 1 leaves
    // out one.
    EXPECT_EQ(WMTitleBar::captionLeftFor(2, 8475, 1000, 420), 3548);  // 3547.5
}

TEST(TitleBar, FlagRowsPlaceButtonsAndCaption)
{
    Host h;
    const int w = 8475, wc = h.bar->captionWidthTwips();
    // A left of -1 marks a hidden button and is not compared. The minimise button alone moves to
    // the outer slot, yet the caption still uses mode 2, as if both slots were taken.
    struct Row {
        bool close, min;
        int closeLeft, minLeft, mode;
    } rows[] = {{true, false, w - 400, -1, 1}, {true, true, w - 400, w - 800, 2}, {false, true, -1, w - 400, 2},
                {false, false, -1, -1, 0}};
    for (const Row& r : rows) {
        h.bar->setHasClose(r.close);
        h.bar->setHasMin(r.min);
        h.bar->SizeIt();
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(h.bar->partVisible(WMTitleBar::CloseImage), r.close);
        EXPECT_EQ(h.bar->partVisible(WMTitleBar::MinImage), r.min);
        if (r.close)
            EXPECT_EQ(h.bar->partTwips(WMTitleBar::CloseImage).left(), r.closeLeft);
        if (r.min)
            EXPECT_EQ(h.bar->partTwips(WMTitleBar::MinImage).left(), r.minLeft);
        const int left = WMTitleBar::captionLeftFor(r.mode, w, wc, 420);
        EXPECT_EQ(h.bar->partTwips(WMTitleBar::CaptionLabel).left(), left);
        EXPECT_EQ(h.bar->partTwips(WMTitleBar::ShadowLabel).left(), left + 30);
        EXPECT_EQ(h.bar->partTwips(WMTitleBar::CaptionLabel).top(), 60);
    }
    // A longer caption keeps its left until SizeIt.
    const int before = h.bar->partTwips(WMTitleBar::CaptionLabel).left();
    h.bar->setCaption(QStringLiteral("Audio Orvane 1.3 with a much longer caption"));
    EXPECT_EQ(h.bar->partTwips(WMTitleBar::CaptionLabel).left(), before);
    h.bar->SizeIt();
    EXPECT_LT(h.bar->partTwips(WMTitleBar::CaptionLabel).left(), before);
}

TEST(TitleBar, HoverPressAndClickTable)
{
    Host h;
    int closes = 0, mins = 0;
    QObject::connect(h.bar, &WMTitleBar::ClickClose, [&] { ++closes; });
    QObject::connect(h.bar, &WMTitleBar::ClickMin, [&] { ++mins; });
    const QPoint close = h.centreOf(WMTitleBar::CloseImage), mn = h.centreOf(WMTitleBar::MinImage);

    h.move(mn);
    EXPECT_EQ(h.bar->minLook(), 1);
    EXPECT_EQ(h.bar->closeLook(), 0);
    EXPECT_TRUE(h.bar->overTimerActive());
    // Going straight from one button to the other lights the second but leaves the first lit. Only
    // a move onto the strip, or a timer tick with the pointer outside, resets both.
    h.move(close);
    EXPECT_EQ(h.bar->closeLook(), 1);
    EXPECT_EQ(h.bar->minLook(), 1);
    h.move(h.centreOf(WMTitleBar::MidImage));
    EXPECT_EQ(h.bar->closeLook(), 0);
    EXPECT_EQ(h.bar->minLook(), 0);

    // A right press neither changes the look nor counts as a click.
    h.press(close, Qt::RightButton);
    EXPECT_EQ(h.bar->closeLook(), 0);
    h.release(close, Qt::RightButton);
    EXPECT_EQ(closes, 0);
    h.press(close, Qt::LeftButton);
    EXPECT_EQ(h.bar->closeLook(), 2);
    h.release(close, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // The release raises no look change: the button stays drawn as pressed.
    EXPECT_EQ(h.bar->closeLook(), 2);
    h.press(mn, Qt::LeftButton);
    h.release(mn, Qt::LeftButton);
    EXPECT_EQ(mins, 1);
    EXPECT_TRUE(h.mover.moves.empty()); // buttons never drag

    // The pointer leaves the control: the next tick restores and stops.
    h.move(close);
    // While the widget under the pointer is the bar itself, the tick keeps the timer running.
    h.ptr.over = h.bar;
    h.bar->tmrOverTick();
    EXPECT_TRUE(h.bar->overTimerActive());
    h.ptr.over = &h.window;
    h.bar->tmrOverTick();
    EXPECT_EQ(h.bar->closeLook(), 0);
    EXPECT_EQ(h.bar->minLook(), 0);
    EXPECT_FALSE(h.bar->overTimerActive());
}

TEST(TitleBar, AnyButtonOnTheStripDragsButNotOnShadowOrButtons)
{
    Host h;
    // With both buttons hidden, the middle, icon and caption are the parts pressed below. The four
    // presses give four moves, whichever mouse button is used.
    h.bar->setHasClose(false);
    h.bar->setHasMin(false);
    h.bar->SizeIt();
    h.press(h.centreOf(WMTitleBar::MidImage), Qt::RightButton);
    h.press(h.centreOf(WMTitleBar::MidImage), Qt::LeftButton);
    h.press(h.centreOf(WMTitleBar::IconImage), Qt::MiddleButton);
    h.press(h.centreOf(WMTitleBar::CaptionLabel), Qt::LeftButton);
    ASSERT_EQ(h.mover.moves.size(), 4u);
    // The bar hands over its window, not itself, as the thing to move.
    EXPECT_EQ(h.mover.moves[0], &h.window);
    // The shadow's lower-right corner lies outside the caption label.
    const QRect s = h.bar->partTwips(WMTitleBar::ShadowLabel);
    const QPoint shadowOnly((s.right() - 10) / 15, (s.bottom() - 5) / 15);
    // Fatal on purpose: if the point fell on another part, the press below would prove nothing
    // about the shadow.
    ASSERT_EQ(h.bar->partAt(shadowOnly), WMTitleBar::ShadowLabel);
    h.press(shadowOnly, Qt::LeftButton);
    h.bar->setHasClose(true);
    h.bar->SizeIt();
    h.press(h.centreOf(WMTitleBar::CloseImage), Qt::LeftButton);
    EXPECT_EQ(h.mover.moves.size(), 4u);
}

TEST(TitleBar, PropertyBagKeysAndDefaults)
{
    Host h;
    forms::PropertyBag bag;
    h.bar->setCaption(QStringLiteral("Audio Orvane 1.3"));
    h.bar->setHasClose(false);
    h.bar->WriteProperties(bag);
    EXPECT_EQ(bag.read(QStringLiteral("Caption")).toString(), QStringLiteral("Audio Orvane 1.3"));
    EXPECT_TRUE(bag.contains(QStringLiteral("HasClose")));
    // A flag still at its default is not written, so reading has to supply true for the missing
    // key.
    EXPECT_FALSE(bag.contains(QStringLiteral("HasMin")));
    WMTitleBar other;
    QStringList reports;
    QObject::connect(&other, &WMTitleBar::PropertyChanged, [&](const QString& k) { reports << k; });
    other.ReadProperties(bag);
    EXPECT_EQ(other.Caption(), QStringLiteral("Audio Orvane 1.3"));
    EXPECT_FALSE(other.HasClose());
    EXPECT_TRUE(other.HasMin());
    // Reading sets the fields without reporting them; setting the icon afterwards does report.
    EXPECT_TRUE(reports.isEmpty());
    other.setIcon(QImage(16, 16, QImage::Format_RGB32));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Ico")});
}

TEST(EtchedLine, WidthIsFixedAndLinesRunToTheBottom)
{
    QWidget host;
    auto* line = new ucVertical3DLine(&host);
    host.show();
    // The host is shown first because Qt holds back resize events for hidden widgets. The height
    // is 67 pixels here and 66 after the next resize; the width snaps to 6 pixels, which is 90
    // twips.
    line->setGeometry(0, 0, 20, 1000 / 15 + 1); // 300 twips asked
    EXPECT_EQ(line->width() * 15, 90);
    line->resize(line->width(), 1000 / 15);
    const QImage img = line->render(RGB(10, 20, 30));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(img.pixel(0, img.height() - 1)), QColor(128, 128, 128));
    // The white line starts one row lower than the grey one, so the background passed to render
    // shows through in row 0.
    EXPECT_EQ(QColor(img.pixel(1, 0)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(img.pixel(1, img.height() - 1)), QColor(255, 255, 255));
    EXPECT_EQ(line->line(0).y2, line->height() * 15);
}
