/*
 * Checks a themed progress bar by reading back the pixels it paints and the numbers and texts it
 * reports. A small fixture puts the bar in a shown window at a fixed size and in pure blue, so
 * expected coordinates and colours can be written as literals. The tests set a range, style or
 * value and then compare the image, the percentage or the text. The last two look at the
 * off-screen surface the bar keeps between repaints and at its settings going through a property
 * bag.
 */
#include "progressbar.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::skin;

namespace {
// The host is declared before the bar because it must exist when the bar is created as its child.
// Qt deletes the child with the host, so nothing here deletes the bar.
struct Bar {
    QWidget host;
    XP_ProgressBar* bar = new XP_ProgressBar(&host);
    explicit Bar(int style, int w = 200, int h = 20)
    {
        host.resize(400, 100);
        host.show();
        bar->resize(w, h);
        bar->setColor(RGB(0, 0, 255));
        bar->setScrolling(style);
    }
    OleColor at(int x, int y) const { return bar->windowImage().pixel(x, y); }
};
} // namespace

TEST(ProgressBar, XpStubAtZeroAndRightEdgeAtHundred)
{
    Bar one(1);
    one.bar->setValue(0);
    const int row = 12; // inside the fill rectangle (rows 8 .. 11) -> use row 10
    Q_UNUSED(row);
    // Comparing the equality with the range tests both directions: columns 4 to 11 must be blue
    // and the other columns below 20 must not be. So value 0 still shows a stub 8 pixels wide.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(one.at(x, 10) == RGB(0, 0, 255), x >= 4 && x <= 11) << x;

    // Style 0 draws separate blocks: at value 0 there is one block of 6 pixels (4 to 9), followed
    // by a gap in which columns 10 to 12 are white.
    Bar zero(0);
    zero.bar->setValue(0);
    for (int x = 4; x <= 9; ++x)
        EXPECT_EQ(zero.at(x, 10), RGB(0, 0, 255)) << x;
    EXPECT_EQ(zero.at(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(zero.at(11, 10), RGB(255, 255, 255));
    EXPECT_EQ(zero.at(12, 10), RGB(255, 255, 255));

    Bar full(1);
    full.bar->setValue(100);
    // The fill rectangle ends at 199 (exclusive); the frame covers 198.
    EXPECT_EQ(full.at(197, 10), RGB(0, 0, 255));
    EXPECT_EQ(full.at(198, 10), RGB(239, 239, 239));
    EXPECT_EQ(full.at(199, 10), RGB(104, 104, 104));
}

TEST(ProgressBar, FrameAndCornerTable)
{
    // The corners are not mirror images. For example (0, 1) ends in 166 while (1, 0) ends in 167,
    // and (W - 1, 1) is 190 grey, so an expected colour can't be copied from one corner to
    // another.
    Bar b(1);
    b.bar->setValue(30);
    const int W = 200, H = 20;
    const struct {
        int x, y;
        OleColor c;
    } table[] = {{0, 0, RGB(255, 255, 255)},      {0, 1, RGB(172, 171, 166)},      {0, 2, RGB(127, 126, 125)},
                 {1, 0, RGB(172, 171, 167)},      {1, 1, RGB(119, 119, 119)},      {2, 0, RGB(127, 126, 125)},
                 {2, 2, RGB(190, 190, 190)},      {0, H - 1, RGB(255, 255, 255)},  {1, H - 1, RGB(172, 171, 166)},
                 {2, H - 1, RGB(127, 126, 125)},  {0, H - 3, RGB(127, 126, 125)},  {0, H - 2, RGB(172, 171, 167)},
                 {1, H - 2, RGB(119, 119, 119)},  {W - 1, 0, RGB(255, 255, 255)},  {W - 1, 1, RGB(190, 190, 190)},
                 {W - 1, 2, RGB(127, 126, 125)},  {W - 2, 2, RGB(190, 190, 190)},  {W - 2, 1, RGB(104, 104, 104)},
                 {W - 1, H - 1, RGB(255, 255, 255)}, {W - 1, H - 2, RGB(190, 190, 190)},
                 {W - 1, H - 3, RGB(127, 126, 125)}, {W - 2, H - 2, RGB(119, 119, 119)},
                 {W - 2, H - 1, RGB(190, 190, 190)}, {W - 3, H - 1, RGB(127, 126, 125)},
                 {100, 0, RGB(104, 104, 104)},    {100, 1, RGB(190, 190, 190)},    {100, H - 2, RGB(239, 239, 239)}};
    for (const auto& t : table)
        EXPECT_EQ(b.at(t.x, t.y), t.c) << t.x << "," << t.y;
}

TEST(ProgressBar, TextsAndTwoTone)
{
    Bar b(1);
    b.bar->setShowText(true);
    b.bar->setValue(42);
    EXPECT_EQ(b.bar->text(), QStringLiteral("42 %"));
    // A value below the minimum is not clamped in the text, while 250 further down is cut to 100.
    b.bar->setValue(-5);
    EXPECT_EQ(b.bar->text(), QStringLiteral("-5 %"));
    b.bar->setValue(250);
    EXPECT_EQ(b.bar->percentage(), 100);
    EXPECT_EQ(b.bar->value(), 100);
    // Style 2 replaces the percentage text with a fixed one, whatever the value is.
    b.bar->setScrolling(2);
    EXPECT_EQ(b.bar->text(), QStringLiteral("Searching.."));

    // Style 9: the text over the bar is white, the rest black.
    for (int style : {9, 6}) {
        Bar g(style);
        g.bar->setShowText(true);
        g.bar->setValue(50);
        const QRect t = g.bar->textRect();
        // At 50 % of 200 pixels the bar ends at x = 100. The two assertions make sure the text
        // straddles that column, otherwise one of the counts below would stay 0 for the wrong
        // reason.
        const double x = 0.5 * 200;
        ASSERT_LT(t.left(), x);
        ASSERT_GT(t.right(), x);
        const OleColor over = style == 9 ? RGB(255, 255, 255) : XP_ProgressBar::LightenColor(RGB(0, 0, 255), 80);
        const OleColor rest = style == 9 ? RGB(0, 0, 0) : RGB(192, 192, 192);
        int overCount = 0, restCount = 0;
        for (int y = t.top(); y <= t.bottom(); ++y)
            for (int xx = t.left(); xx <= t.right(); ++xx) {
                const OleColor c = g.at(xx, y);
                if (xx < 100 && c == over)
                    ++overCount;
                if (xx >= 100 && c == rest)
                    ++restCount;
                // The colour meant for text over the bar must not leak past the split. The
                // reverse, rest colour left of the split, is not tested.
                if (xx >= 100)
                    EXPECT_NE(c, over) << style << " " << xx;
            }
        EXPECT_GT(overCount, 0) << style;
        EXPECT_GT(restCount, 0) << style;
    }
}

TEST(ProgressBar, ValueConversionNeverEndsTheHost)
{
    Bar b(1);
    // Sets a known 40 first, so that the two conversions below that can't be done are seen to
    // leave the old percentage in place.
    b.bar->setValue(40);
    b.bar->setMax(0);
    b.bar->setValue(10); // max 0: kept, nothing drawn
    EXPECT_EQ(b.bar->percentage(), 40);
    b.bar->setMax(1);
    b.bar->setValue(2147483647); // beyond 32 bits as a percentage
    EXPECT_EQ(b.bar->percentage(), 40);
    b.bar->setMin(10);
    b.bar->setMax(30);
    // (15 - 10) / (30 - 10) is 25 %, and 25 % of 20 plus the minimum 10 gives 15 again.
    b.bar->setValue(15);
    EXPECT_EQ(b.bar->percentage(), 25);
    EXPECT_EQ(b.bar->value(), 15);
    b.bar->setMin(0);
    b.bar->setMax(200);
    b.bar->setValue(17); // 8.5 -> 8
    EXPECT_EQ(b.bar->percentage(), 8);
}

TEST(ProgressBar, GradientAndSurfaceRules)
{
    Bar b(1);
    gdi::Surface s(10, 10, RGB(1, 1, 1));
    gdi::DC dc(&s);
    // These have to be variables, since the call writes the translated colour back into its
    // argument.
    OleColor a = systemColor(syscolor::Highlight), c = RGB(255, 255, 255);
    bool bh = true;
    b.bar->DrawGradient(a, c, 2, 0, 0, 5, dc, bh);
    EXPECT_EQ(a, translateColor(systemColor(syscolor::Highlight))); // translated in place
    EXPECT_EQ(s.pixel(2, 0), a);                                     // X2 0: one line in the first colour
    EXPECT_EQ(s.pixel(3, 0), RGB(1, 1, 1));
    OleColor k = RGB(0, 0, 0), w = RGB(255, 255, 255);
    bool horizontal = false;
    // Vertical run over rows 0 to 4, the last row included: row 2 is halfway, 255 * 2 / 4 = 127.5.
    b.bar->DrawGradient(k, w, 0, 0, 10, 4, dc, horizontal);
    EXPECT_EQ(s.pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(s.pixel(0, 4), RGB(255, 255, 255));
    EXPECT_EQ(redOf(s.pixel(0, 2)), 128); // 127.5 -> 128 (even)

    const QSize first = b.bar->surfaceSize();
    EXPECT_GE(first.width(), 200);
    EXPECT_GE(first.height(), 20);
    // The surface follows a resize only at the next setHdc, and width and height grow
    // independently: 300 x 10 widens it but keeps the earlier height.
    b.bar->resize(100, 10);
    b.bar->setHdc(0);
    EXPECT_EQ(b.bar->surfaceSize(), first); // never shrinks
    EXPECT_TRUE(b.bar->surfaceInUse());
    b.bar->resize(300, 10);
    b.bar->setHdc(0);
    EXPECT_EQ(b.bar->surfaceSize(), QSize(300, first.height()));
    EXPECT_EQ(b.bar->hdc().surface()->size(), QSize(300, first.height()));
}

TEST(ProgressBar, PropertyBagOrderAndDefaults)
{
    forms::PropertyBag empty;
    Bar b(0);
    QStringList notices;
    // Connected after the fixture has set colour and style, so only the notices raised by reading
    // are collected. Their order is part of the check, and neither the colour nor the value is
    // among them.
    QObject::connect(b.bar, &XP_ProgressBar::PropertyChanged, [&](const QString& k) { notices << k; });
    EXPECT_EQ(b.bar->brushStyleValue(), 0);
    b.bar->ReadProperties(empty);
    EXPECT_EQ(b.bar->brushStyleValue(), 4);
    EXPECT_EQ(b.bar->Color(), translateColor(systemColor(syscolor::Highlight)));
    EXPECT_EQ(notices, (QStringList{"Max", "Min", "Orientation", "Scrolling", "ShowText"}));
    b.bar->setMax(100);
    b.bar->setValue(37);
    b.bar->setScrolling(7);
    forms::PropertyBag bag;
    b.bar->WriteProperties(bag);
    // Starts with style 0, so the 7 read below can only have come from the bag.
    Bar c(0);
    c.bar->ReadProperties(bag);
    EXPECT_EQ(c.bar->percentage(), 37);
    EXPECT_EQ(c.bar->Scrolling(), 7);
    EXPECT_TRUE(bag.contains(QStringLiteral("Color"))); // always concrete
}
