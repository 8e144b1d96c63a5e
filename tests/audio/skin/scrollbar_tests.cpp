/*
 * Drives a horizontal and a vertical scroll bar without a real mouse or clock. The tests call the
 * mouse handlers and timer ticks directly and then read the value, thumb position, signal counters
 * and pixels. A move decides which part is hit, so a test moves to a spot before it presses there.
 * The fixture replaces the message and pointer services, which lets error messages be counted and
 * the pointer be placed. Both bars are 200 pixels long and 17 thick, and positions count from the
 * start of the bar.
 */
#include "scrollbar.h"
#include "forms/ui_services.h"
#include "pointer.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::skin;

namespace {
// Member order matters: the scripted services are set up before the bars exist and outlive them,
// because members are destroyed in reverse order. The pointer service is a plain global pointer,
// so the destructor clears it before the object it points to goes away. Only the horizontal bar's
// signals are counted.
struct Fixture {
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
    ScriptedPointer ptr;
    QWidget host;
    WendroXPHScrollBar* h = new WendroXPHScrollBar(&host);
    WendroXPVScrollBar* v = new WendroXPVScrollBar(&host);
    int changes = 0, scrolls = 0;
    Fixture()
    {
        setPointerService(&ptr);
        host.resize(400, 400);
        host.show();
        h->resize(200, 17);
        v->resize(17, 200);
        QObject::connect(h, &WendroXPScrollBar::Change, [this] { ++changes; });
        QObject::connect(h, &WendroXPScrollBar::Scroll, [this] { ++scrolls; });
    }
    ~Fixture() { setPointerService(nullptr); }
};
} // namespace

TEST(ScrollBar, ThumbGeometryAtLength200)
{
    Fixture f;
    EXPECT_EQ(f.h->thumbSize(), 10);
    // 200 minus two arrows of 17 and a thumb of 10 leaves 156 pixels of travel. Value 128 of 255
    // gives 78.3, so the thumb starts at 17 + 78 = 95. At 255 it starts at 173 and ends at 182,
    // just before the arrow at 183.
    EXPECT_EQ(f.h->thumbTravel(), 156);
    f.h->setValue(128);
    EXPECT_EQ(f.h->thumbPos(), 95);
    f.h->setValue(255);
    EXPECT_EQ(f.h->thumbPos() + f.h->thumbSize() - 1, 182);
    f.h->setValue(0);
    EXPECT_EQ(f.h->thumbPos(), 17);
    // The thumb's body is drawn in the normal look.
    ColorTable c{};
    FillColorScheme(0, c);
    EXPECT_EQ(f.h->image().pixel(17 + 2, 5), c[0][4]);
    // Short bars: no thumb at 705 twips (47 px), no new size at 510.
    f.h->resize(47, 17);
    QApplication::processEvents();
    f.h->setValue(100);
    ColorTable n{};
    FillColorScheme(0, n);
    // Columns 17 to 29 are the 13 pixels left between the arrows, so no column there may show the
    // thumb's body colour.
    for (int x = 17; x < 30; ++x)
        EXPECT_NE(f.h->image().pixel(x, 5), n[0][4]) << x;
}

TEST(ScrollBar, LetRules)
{
    Fixture f;
    // With the minimum above the maximum, the lower limit is tested first: 7 breaks both limits
    // and becomes 10, while 12 breaks only the upper one and becomes 5.
    f.h->setMin(10);
    f.h->setMax(5);
    f.h->setValue(7);
    EXPECT_EQ(f.h->value(), 10);
    f.h->setValue(12);
    EXPECT_EQ(f.h->value(), 5);
    // Limits out of range fall back silently, to 32767 and 0. The step sizes below also fall back,
    // to 1, but show a message as well.
    f.h->setMax(-1);
    EXPECT_EQ(f.h->max(), 32767);
    f.h->setMin(40000);
    EXPECT_EQ(f.h->Min(), 0);
    EXPECT_TRUE(f.ui.messages.empty());
    f.h->setLargeChange(10001);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("Invalid property value"));
    EXPECT_EQ(f.ui.messages[0].icon, forms::MsgIcon::Critical);
    EXPECT_EQ(f.h->LargeChange(), 1);
    f.h->setSmallChange(-3);
    EXPECT_EQ(f.h->SmallChange(), 1);
    EXPECT_EQ(f.ui.messages.size(), 2u);
    const int size = f.h->thumbSize();
    f.h->setLargeChange(0);
    EXPECT_EQ(f.h->thumbSize(), size);

    // Same value: nothing; beyond max while at max: Change and "Value" again.
    f.h->setMax(255);
    f.h->setValue(255);
    QStringList reports;
    QObject::connect(f.h, &WendroXPScrollBar::PropertyChanged, [&](const QString& k) { reports << k; });
    const int before = f.changes;
    f.h->setValue(255);
    EXPECT_EQ(f.changes, before);
    // 256 differs from the current 255, so it is not taken for the same value, although the
    // clamped result is the same. That is why Change and the report are raised again.
    f.h->setValue(256);
    EXPECT_EQ(f.changes, before + 1);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Value")});
    f.h->setColorScheme(-1);
    EXPECT_EQ(f.h->ColorScheme(), 0);
}

TEST(ScrollBar, ArrowRepeatsAfter100msThenEvery100ms)
{
    Fixture f;
    f.h->setValue(50);
    f.changes = 0;
    f.h->onMouseMove(0, 190); // over the increase arrow
    EXPECT_EQ(f.h->hitPart(), 3);
    f.h->onMouseDown(1, 190);
    EXPECT_EQ(f.h->value(), 50);
    EXPECT_TRUE(f.h->repeatOn());
    EXPECT_EQ(f.h->timer2Interval(), 100);
    // The press itself has not moved the value; the first step comes with the first tick.
    f.h->timer2Tick();
    EXPECT_EQ(f.h->value(), 51);
    EXPECT_EQ(f.changes, 2); // value rule + tick
    f.h->timer2Tick();
    EXPECT_EQ(f.h->value(), 52);
    f.h->onMouseUp(1, 190);
    f.h->timer2Tick();
    EXPECT_EQ(f.h->value(), 52);
    EXPECT_FALSE(f.h->repeatOn());

    // Held at the limit: Change every tick, the value stays.
    f.h->setValue(255);
    f.changes = 0;
    // Goes to the track and back so that the arrow is hit afresh before the press.
    f.h->onMouseMove(0, 100);
    f.h->onMouseMove(0, 190);
    f.h->onMouseDown(1, 190);
    f.h->timer2Tick();
    f.h->timer2Tick();
    EXPECT_EQ(f.h->value(), 255);
    EXPECT_EQ(f.changes, 2);
}

TEST(ScrollBar, TrackPressStepsAtOnceRepeatsAndStopsUnderThePointer)
{
    Fixture f;
    f.h->setValue(200);
    const int thumb = f.h->thumbPos();
    f.h->onMouseMove(0, 40);
    EXPECT_EQ(f.h->hitPart(), 4);
    f.h->onMouseDown(1, 40);
    // Unlike an arrow, the track pages by 10 at once and then waits 200 ms, not 100.
    EXPECT_EQ(f.h->value(), 190);
    EXPECT_EQ(f.h->timer2Interval(), 200);
    // The highlight between the arrow and the thumb.
    const OleColor high = f.h->image().pixel(20, 0);
    EXPECT_EQ(high, OleColor(0xC2D5D7));
    int ticks = 0;
    // The cap of 100 ticks keeps a repeat that never stops from hanging the run. In pages of 10,
    // value 40 puts the thumb at 41, still past the pointer at 40. Value 30 puts it at 35 to 44,
    // under the pointer, and the repeat ends.
    while (f.h->repeatOn() && ticks < 100) {
        f.h->timer2Tick();
        ++ticks;
    }
    EXPECT_LT(f.h->thumbPos(), thumb);
    EXPECT_LE(f.h->thumbPos(), 40);
    EXPECT_GE(f.h->thumbPos() + f.h->thumbSize(), 40);
    // The right button pages once and does not repeat.
    f.h->onMouseUp(1, 40);
    f.h->setValue(100);
    f.h->onMouseMove(0, 190);
    // At value 100 the thumb covers 78 to 87, so 150 lies on the track behind it.
    f.h->onMouseMove(0, 150);
    ASSERT_EQ(f.h->hitPart(), 5);
    f.h->onMouseDown(2, 150);
    EXPECT_EQ(f.h->value(), 110);
    EXPECT_FALSE(f.h->repeatOn());
}

TEST(ScrollBar, ThumbDragAndHoverPoll)
{
    Fixture f;
    f.h->setValue(0);
    f.h->onMouseMove(0, 20);
    ASSERT_EQ(f.h->hitPart(), 2);
    EXPECT_EQ(f.h->lastDrawn(), 2 + 5);
    EXPECT_TRUE(f.h->hoverPollOn());
    f.h->onMouseDown(1, 20);
    EXPECT_TRUE(f.h->dragging());
    // The drag counts from where the thumb was grabbed, so the 3 pixels between the thumb's start
    // at 17 and the press at 20 add nothing.
    f.h->onMouseMove(1, 20 + 78); // half the travel
    EXPECT_EQ(f.h->value(), 128);  // 78 / 156 * 255 = 127.5 -> 128
    EXPECT_EQ(f.scrolls, 1);
    // Far past the end of the bar the value stops at the maximum.
    f.h->onMouseMove(1, 500);
    EXPECT_EQ(f.h->value(), 255);
    f.h->onMouseUp(1, 500);
    EXPECT_FALSE(f.h->dragging());
    // The pointer has gone elsewhere: the poll ends.
    f.ptr.position = QPoint(-9999, -9999);
    f.h->timer1Tick();
    EXPECT_FALSE(f.h->hoverPollOn());
}

TEST(ScrollBar, SettingsRoundTripWithTheScheme)
{
    Fixture f;
    f.h->setColorScheme(2);
    f.h->setLargeChange(1);
    // The maximum is raised before the value is set, since 900 would be cut to a lower one.
    f.h->setMax(32767);
    f.h->setMin(3);
    f.h->setSmallChange(7);
    f.h->setValue(900);
    forms::PropertyBag bag;
    f.h->WriteProperties(bag);
    EXPECT_TRUE(bag.contains(QStringLiteral("ColorScheme")));
    WendroXPHScrollBar back;
    back.ReadProperties(bag);
    EXPECT_EQ(back.ColorScheme(), 2);
    EXPECT_EQ(back.LargeChange(), 1);
    EXPECT_EQ(back.max(), 32767);
    EXPECT_EQ(back.Min(), 3);
    EXPECT_EQ(back.SmallChange(), 7);
    EXPECT_EQ(back.value(), 900);
    // A bag with the key spelled with a small s is still understood.
    forms::PropertyBag old;
    old.write(QStringLiteral("Colorscheme"), 1);
    WendroXPVScrollBar v;
    v.ReadProperties(old);
    EXPECT_EQ(v.ColorScheme(), 1);
}

TEST(ScrollBar, VerticalTwinAndOddSchemes)
{
    Fixture f;
    EXPECT_EQ(f.v->thumbSize(), 10);
    f.v->setValue(128);
    EXPECT_EQ(f.v->thumbPos(), 95);
    // Scheme 3: the silver track on the horizontal bar, the blue one on the vertical.
    f.h->setColorScheme(3);
    f.v->setColorScheme(3);
    // Both samples lie on bare track: the horizontal thumb is near the left arrow at value 0, the
    // vertical one covers 95 to 104.
    EXPECT_EQ(f.h->image().pixel(100, 1), OleColor(0xF3EEEC));
    EXPECT_EQ(f.v->image().pixel(1, 160), OleColor(0xECF1F3));
    // A vertical press with the right button is no press.
    f.v->setValue(0);
    f.v->onMouseMove(0, 150);
    f.v->onMouseDown(2, 150);
    EXPECT_EQ(f.v->value(), 10);
    EXPECT_FALSE(f.v->repeatOn());
    // A disabled bar shows no thumb.
    f.h->setColorScheme(0);
    f.h->setEnabledLet(false);
    ColorTable c{};
    FillColorScheme(0, c);
    // Covers the whole stretch between the two arrows, so a thumb at any value would be noticed.
    for (int x = 17; x < 183; ++x)
        EXPECT_NE(f.h->image().pixel(x, 5), c[0][4]);
}
