#include "document/view_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zuvov::layout;

TEST(ViewLayout, FrameInsideTheWindow)
{
    const TwipsRect with = frameRect(6750, 5070, true);
    EXPECT_EQ(with.left, 495);
    EXPECT_EQ(with.top, 375);
    EXPECT_EQ(with.width, 6135);
    EXPECT_EQ(with.height, 4275);
    const TwipsRect without = frameRect(6750, 5070, false);
    EXPECT_EQ(without.left, 0);
    EXPECT_EQ(without.top, 0);
    EXPECT_EQ(without.width, 6630);
    EXPECT_EQ(without.height, 4650);
}

TEST(ViewLayout, FitWindowNeverGrows)
{
    // 10000 twips wide, 300 x 200 picture at 15 twips per pixel.
    WindowSize s = fitWindow(10000, 10000, 300, 200, 15, 15);
    EXPECT_EQ(s.width, 4620);
    EXPECT_EQ(s.height, 15 * 200 + 520);
    s = fitWindow(3000, 2000, 300, 200, 15, 15);
    EXPECT_EQ(s.width, 3000);
    EXPECT_EQ(s.height, 2000);
}

TEST(ViewLayout, PicsizeCentresOrScrolls)
{
    // Fits: no bars, centred.
    ScrollLayout s = picsize(400, 300, 300, 200, 7, 9);
    EXPECT_FALSE(s.hsVisible);
    EXPECT_FALSE(s.vsVisible);
    EXPECT_FALSE(s.cornerVisible);
    EXPECT_EQ(s.viewLeft, 50);
    EXPECT_EQ(s.viewTop, 50);

    // 10 pixels to spare keeps the previous top; 14 centres.
    EXPECT_EQ(picsize(400, 300, 300, 290, 0, 3).viewTop, 3);
    EXPECT_EQ(picsize(400, 304, 300, 290, 0, 3).viewTop, 7);
    EXPECT_EQ(picsize(400, 303, 300, 290, 0, 3).viewTop, 3); // 13 to spare is not enough

    // 1000 x 800 in 400 x 300 with 17-pixel bars.
    s = picsize(400, 300, 1000, 800, 0, 0);
    EXPECT_TRUE(s.hsVisible);
    EXPECT_TRUE(s.vsVisible);
    EXPECT_TRUE(s.cornerVisible);
    EXPECT_EQ(s.hsTop, 281);
    EXPECT_EQ(s.hsWidth, 383);
    EXPECT_EQ(s.vsLeft, 383);
    EXPECT_EQ(s.vsHeight, 283);
    EXPECT_EQ(s.hsMax, 617);
    EXPECT_EQ(s.hsLargeChange, 62);
    EXPECT_EQ(s.vsMax, 517);
    EXPECT_EQ(s.vsLargeChange, 52);
    EXPECT_EQ(s.cornerLeft, 383);
    EXPECT_EQ(s.cornerTop, 281);

    // A scrolled view keeps its place; one right of the origin goes back to 0.
    s = picsize(400, 300, 1000, 800, -120, 40);
    EXPECT_EQ(s.viewLeft, -120);
    EXPECT_EQ(s.viewTop, 0);

    // Only one bar: no corner, full length.
    s = picsize(400, 300, 1000, 200, 0, 0);
    EXPECT_TRUE(s.hsVisible);
    EXPECT_FALSE(s.vsVisible);
    EXPECT_EQ(s.hsWidth, 400);
    EXPECT_EQ(s.hsMax, 600);
    EXPECT_EQ(s.hsLargeChange, 60);

    // A view far wider than any 16-bit range still gets its full range.
    s = picsize(400, 300, 64000, 48000, 0, 0);
    EXPECT_EQ(s.hsMax, 64000 - 383);
    EXPECT_EQ(s.vsMax, 48000 - 283);
}

namespace {

bool hasTick(const RulerMarks& m, double pos, int from, bool red)
{
    return std::any_of(m.ticks.begin(), m.ticks.end(),
                       [&](const RulerTick& t) { return t.pos == pos && t.from == from && t.red == red; });
}

bool hasTickAt(const RulerMarks& m, double pos)
{
    return std::any_of(m.ticks.begin(), m.ticks.end(), [&](const RulerTick& t) { return t.pos == pos; });
}

const RulerLabel* label(const RulerMarks& m, const QString& text)
{
    for (const RulerLabel& l : m.labels)
        if (l.text == text)
            return &l;
    return nullptr;
}

} // namespace

TEST(Rulers, OneToOne)
{
    const RulerMarks m = rulerMarks(RulerSide::Top, 300, 1, 0, 300);
    EXPECT_TRUE(hasTick(m, 0, 7, true)); // origin
    EXPECT_TRUE(hasTick(m, 5, 18, false));
    EXPECT_TRUE(hasTick(m, 10, 18, false));
    EXPECT_FALSE(hasTickAt(m, 7));
    EXPECT_TRUE(hasTick(m, 50, 15, true));
    EXPECT_TRUE(hasTick(m, 100, 15, true));
    ASSERT_NE(label(m, " 50"), nullptr);
    EXPECT_EQ(label(m, " 50")->x, 43);
    EXPECT_EQ(label(m, " 50")->y, 5);
    ASSERT_NE(label(m, " 100"), nullptr);
    EXPECT_EQ(label(m, " 100")->x, 91);
    EXPECT_EQ(label(m, " 5"), nullptr);
    for (const RulerTick& t : m.ticks)
        EXPECT_EQ(t.to, 23);
}

TEST(Rulers, SixToOne)
{
    const RulerMarks m = rulerMarks(RulerSide::Top, 100, 6, 0, 600);
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(hasTickAt(m, 6.0 * i)) << i;
    EXPECT_TRUE(hasTick(m, 6, 18, false));
    EXPECT_TRUE(hasTick(m, 30, 15, true));
    ASSERT_NE(label(m, " 5"), nullptr);
    EXPECT_EQ(label(m, " 5")->x, 25);
    // 50 is labelled once, by its own tick.
    EXPECT_EQ(std::count_if(m.labels.begin(), m.labels.end(), [](const RulerLabel& l) { return l.text == " 50"; }),
              1);
    // The left ruler keeps the fifth-pixel ticks short, red at this zoom.
    const RulerMarks left = rulerMarks(RulerSide::Left, 100, 6, 0, 600);
    EXPECT_TRUE(hasTick(left, 30, 26, true));
    EXPECT_TRUE(hasTick(left, 300, 23, true));
    EXPECT_TRUE(hasTick(left, 0, 15, true));
    ASSERT_NE(label(left, " 5"), nullptr);
    EXPECT_EQ(label(left, " 5")->x, 0);
    EXPECT_EQ(label(left, " 5")->y, 24);
}

TEST(Rulers, ZoomedOut)
{
    // 1:4: only the hundreds, 25 view pixels apart, and no numbers.
    const RulerMarks quarter = rulerMarks(RulerSide::Top, 400, 0.25, 0, 100);
    EXPECT_TRUE(quarter.labels.empty());
    EXPECT_TRUE(hasTick(quarter, 25, 15, true));
    EXPECT_TRUE(hasTick(quarter, 100, 15, true));
    EXPECT_EQ(quarter.ticks.size(), 5u); // the origin and four hundreds
    // 1:3: the fifties and their numbers come back.
    const RulerMarks third = rulerMarks(RulerSide::Top, 400, 1.0 / 3, 0, 134);
    EXPECT_NE(label(third, " 50"), nullptr);
    EXPECT_NE(label(third, " 100"), nullptr);
    EXPECT_TRUE(hasTick(third, 5 * (1.0 / 3), 18, false));
}

TEST(Rulers, OnlyTheVisibleRangeIsVisited)
{
    // A 4000-pixel picture at 16:1: a 300-pixel window sees about 19 pixels.
    const RulerMarks m = rulerMarks(RulerSide::Top, 4000, 16, 32000, 32300);
    EXPECT_LE(m.ticks.size(), 40u);
    EXPECT_TRUE(hasTickAt(m, 16.0 * 2000));
    for (const RulerTick& t : m.ticks) {
        EXPECT_GE(t.pos, 32000);
        EXPECT_LE(t.pos, 32300);
    }
    // Nothing beyond the picture's end.
    const RulerMarks end = rulerMarks(RulerSide::Top, 10, 1, 0, 1000);
    for (const RulerTick& t : end.ticks)
        EXPECT_LE(t.pos, 10);
}

TEST(Rulers, Readout)
{
    // 10 pixels left of a picture centred at 2:1.
    EXPECT_EQ(readout(40, 50, 2), -5);
    EXPECT_EQ(readout(51, 50, 2), 0);
    EXPECT_EQ(readout(49, 50, 2), -1);
    EXPECT_EQ(readout(100, 0, 0), 0); // no factor, no division
}
