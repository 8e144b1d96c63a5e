// Pixel-exact conventions of the drawing model: lines, boxes, pens, draw
// modes, flood fill, text.

#include "gdi/gdi.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <climits>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <utility>

using namespace orv;
using namespace orv::gdi;

namespace {

constexpr OleColor White = 0xFFFFFF;
constexpr OleColor Black = 0x000000;
// Red is the low byte and blue the high one, the reverse of a Qt QRgb value.
constexpr OleColor Red = 0x0000FF;
constexpr OleColor Blue = 0xFF0000;

using PixelSet = std::set<std::pair<int, int>>;

// Pixels that are not `background`.
PixelSet painted(const Surface& s, OleColor background = White)
{
    // The result holds positions only. A pixel painted in the background colour, or inverted back
    // to it, does not appear, and some tests below rely on that to find pixels drawn twice.
    PixelSet out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != background)
                out.insert({x, y});
    return out;
}

PixelSet box(int l, int t, int r, int b) // inclusive
{
    PixelSet out;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            out.insert({x, y});
    return out;
}

// Corners are inserted more than once and the set merges them, so an outline one pixel wide or
// high works too.
PixelSet outline(int l, int t, int r, int b) // inclusive
{
    PixelSet out;
    for (int x = l; x <= r; ++x) {
        out.insert({x, t});
        out.insert({x, b});
    }
    for (int y = t; y <= b; ++y) {
        out.insert({l, y});
        out.insert({r, y});
    }
    return out;
}

// s must stay declared before dc: members are initialised in the order of their declaration, and
// dc is given the address of s. The white default fill matches the default background of painted.
struct Canvas {
    Surface s;
    DC dc;
    explicit Canvas(int w = 20, int h = 20, OleColor fill = White) : s(w, h, fill), dc(&s) {}
};

} // namespace

TEST(GdiSurface, PixelsOutsideReadInvalidAndWritesAreIgnored)
{
    Canvas c(4, 3);
    // One step beyond each of the four edges, then a point far away. A write outside reports
    // CLR_INVALID, while a write inside returns the colour it set.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {100000, 5}}) {
        EXPECT_EQ(c.dc.GetPixel(x, y), CLR_INVALID) << x << "," << y;
        EXPECT_EQ(c.dc.SetPixel(x, y, Red), CLR_INVALID);
        EXPECT_EQ(c.dc.Point(x, y), CLR_INVALID);
    }
    EXPECT_EQ(static_cast<std::int32_t>(CLR_INVALID), -1);
    EXPECT_TRUE(painted(c.s).empty());
    EXPECT_EQ(c.dc.SetPixel(3, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.dc.GetPixel(3, 2), RGB(1, 2, 3));
    // A DC with no surface can still be called: reading gives CLR_INVALID and drawing returns
    // false.
    DC none;
    EXPECT_EQ(none.GetPixel(0, 0), CLR_INVALID);
    EXPECT_FALSE(none.LineTo(5, 5));
}

TEST(GdiSurface, KeepsRgb32AndTranslatesColours)
{
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 255));
    // RGB32 has no alpha, so a fully transparent pixel becomes its bare colour channels, here
    // black. It is not blended with a background.
    argb.setPixel(0, 0, qRgba(0, 0, 0, 0));
    Surface s(argb);
    EXPECT_EQ(s.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(s.pixel(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(s.pixel(0, 0), Black);

    // System colours are drawn as their classic-scheme value.
    Surface t(2, 2, systemColor(syscolor::Window));
    // A system colour is an identifier, not a colour value. It is translated when written, so
    // reading the pixel gives the real colour.
    EXPECT_EQ(t.pixel(0, 0), translateColor(systemColor(syscolor::Window)));

    t.setPixel(1, 1, Red);
    // Growing keeps the old pixels in place and uses the fill colour for the new area.
    t.resize(4, 3, Blue);
    EXPECT_EQ(t.size(), QSize(4, 3));
    EXPECT_EQ(t.pixel(1, 1), Red);
    EXPECT_EQ(t.pixel(3, 2), Blue);

    EXPECT_TRUE(Surface(0, 5).isNull());
    EXPECT_TRUE(Surface(-3, 5).isNull());
}

TEST(GdiLines, LineToLeavesOutItsEndPixelButBasicLineDrawsIt)
{
    Canvas c;
    c.dc.MoveTo(2, 5);
    c.dc.LineTo(8, 5);
    EXPECT_EQ(painted(c.s), box(2, 5, 7, 5));
    // The position moves to the full end point although that pixel is not drawn. The next LineTo
    // starts there and draws it, so a chain has no gap.
    EXPECT_EQ(c.dc.currentPosition(), QPoint(8, 5));

    Canvas d;
    d.dc.Line(2, 5, 8, 5, Red);
    EXPECT_EQ(painted(d.s), box(2, 5, 8, 5));
    EXPECT_EQ(d.s.pixel(8, 5), Red);

    // Chained LineTo calls meet without gaps or double pixels; a diagonal
    // has one pixel per column.
    Canvas e;
    e.dc.MoveTo(0, 0);
    e.dc.LineTo(5, 5);
    e.dc.LineTo(10, 5);
    // The diagonal gives (0, 0) to (4, 4). The joint (5, 5) comes from the second line as its
    // first pixel, and (10, 5) is left for a line that would follow.
    PixelSet expect;
    for (int i = 0; i < 5; ++i)
        expect.insert({i, i});
    for (int x = 5; x < 10; ++x)
        expect.insert({x, 5});
    EXPECT_EQ(painted(e.s), expect);
}

TEST(GdiLines, ZeroLengthLines)
{
    Canvas c;
    c.dc.MoveTo(4, 4);
    c.dc.LineTo(4, 4);
    EXPECT_TRUE(painted(c.s).empty()) << "a 1-pixel LineTo to its start draws nothing";

    // Basic Line from a point to itself: one dot of the pen width.
    Canvas d;
    d.dc.Line(5, 5, 5, 5, Red);
    EXPECT_EQ(painted(d.s), box(5, 5, 5, 5));
    Canvas e;
    e.dc.setPenWidth(4);
    e.dc.Line(5, 5, 5, 5, Red);
    // A dot of width 4 is a 4x4 square without its four corners: 16 - 4 = 12 pixels.
    EXPECT_EQ(painted(e.s).size(), 12u);
}

TEST(GdiLines, FractionalCoordinatesRoundHalfToEven)
{
    Canvas c;
    // A tie goes to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4. The current position
    // keeps the fraction, as the check on currentX shows, and Point rounds the same way as PSet.
    c.dc.PSet(2.5, 3.5, Red); // -> (2, 4)
    c.dc.PSet(3.5, 0.4, Red); // -> (4, 0)
    EXPECT_EQ(painted(c.s), (PixelSet{{2, 4}, {4, 0}}));
    EXPECT_DOUBLE_EQ(c.dc.currentX(), 3.5);
    EXPECT_EQ(c.dc.Point(2.5, 3.5), Red);
}

TEST(GdiLines, FarAndInvalidCoordinatesAreHarmless)
{
    Canvas c(10, 10);
    // 4e9 does not fit in 32 bits, so the line must be cut to the picture before its coordinates
    // become integers. What remains is the whole of row 5.
    c.dc.Line(-4e9, 5, 4e9, 5, Red);
    EXPECT_EQ(painted(c.s), box(0, 5, 9, 5));
    c.dc.setPenWidth(7);
    // These calls have no expected picture; they must return without crashing or looping over
    // billions of pixels. The width of the rectangle below, INT_MAX - INT_MIN, does not fit in an
    // int either.
    c.dc.Line(std::nan(""), 1, 3, INFINITY, Red);
    c.dc.Circle(0, 0, 1e300, Red);
    c.dc.Circle(std::nan(""), 0, 5, Red);
    c.dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.dc.Ellipse(-2000000000, 3, 2000000000, 4);
    EXPECT_EQ(c.dc.Point(std::nan(""), 0), CLR_INVALID);
    Surface s2(4, 4);
    // INT_MIN has no positive counterpart in an int, and as an extent it is refused. In the next
    // call only the right edge passes INT_MAX, which merely puts the target out of sight, so that
    // call succeeds.
    EXPECT_FALSE(stretchBlt(s2, INT_MAX, 0, INT_MIN, 4, c.s, 0, 0, 4, 4, SRCCOPY));
    EXPECT_TRUE(stretchBlt(s2, INT_MAX - 1, 0, 1000, 4, c.s, 0, 0, 4, 4, SRCCOPY));
}

TEST(GdiShapes, FiguresReachingFarOutsideMatchTheSameFiguresOnABiggerPicture)
{
    // The small picture is the window (300, 200)-(320, 225) of the big one.
    struct Case {
        PenStyle style;
        int width;
    } cases[] = {{PS_DOT, 1}, {PS_DASHDOT, 1}, {PS_SOLID, 5}};
    for (const Case& k : cases) {
        Canvas small(20, 25), big(700, 500);
        // The same figures are drawn on both pictures, shifted by the window's origin on the big
        // one. They fit entirely inside the big picture, so nothing is cut there, while the small
        // one has to clip nearly all of them. Dots and dashes must be counted from the true start
        // of each edge: if the pattern began at the clip edge, the two windows would differ.
        for (DC* dc : {&small.dc, &big.dc}) {
            const int ox = dc == &big.dc ? 300 : 0, oy = dc == &big.dc ? 200 : 0;
            dc->setPenStyle(k.style);
            dc->setPenWidth(k.width);
            dc->Line(ox - 290, oy + 3, ox + 13, oy + 180, Red, LineKind::Box);
            dc->setPenColor(Blue);
            dc->Ellipse(ox - 250, oy - 150, ox + 10, oy + 23);
            dc->Rectangle(ox + 15, oy - 190, ox + 290, oy + 21);
        }
        const QImage window = big.s.image().copy(300, 200, 20, 25);
        EXPECT_EQ(window, small.s.image()) << "style " << k.style << " width " << k.width;
    }
}

TEST(GdiPens, DotShapesByWidth)
{
    // w x w square with the corners cut where they lie beyond w/2.
    const std::pair<int, size_t> cases[] = {{1, 1}, {2, 4}, {3, 9}, {4, 12}, {5, 21}, {6, 32}};
    for (auto [w, count] : cases) {
        Canvas c(30, 30);
        c.dc.setPenWidth(w);
        c.dc.PSet(10, 10, Red);
        const PixelSet got = painted(c.s);
        EXPECT_EQ(got.size(), count) << "width " << w;
        // Reference pixel inside; extent (w-1)/2 up/left, w/2 down/right.
        EXPECT_TRUE(got.count({10, 10})) << w;
        int minX = 99, maxX = -1;
        for (auto [x, y] : got) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // Integer division puts the extra pixel of an even width to the right: width 4 reaches
        // from 10 - 1 = 9 to 10 + 2 = 12. The start values 99 and -1 lie outside the range that
        // can be painted.
        EXPECT_EQ(minX, 10 - (w - 1) / 2) << w;
        EXPECT_EQ(maxX, 10 + w / 2) << w;
    }
}

TEST(GdiPens, WideLineHasRoundCapsAtBothEnds)
{
    Canvas c(30, 20);
    c.dc.setPenWidth(5);
    c.dc.MoveTo(5, 10);
    // A wide LineTo does not stop short of its end point as a one-pixel one does. Its cap is
    // centred on x = 15 and reaches 17.
    c.dc.LineTo(15, 10);
    const PixelSet got = painted(c.s);
    // Band rows 8..12; caps reach 2 pixels beyond both ends on the middle row.
    EXPECT_TRUE(got.count({3, 10}));
    EXPECT_TRUE(got.count({17, 10}));
    EXPECT_FALSE(got.count({2, 10}));
    EXPECT_FALSE(got.count({18, 10}));
    EXPECT_TRUE(got.count({10, 8}));
    EXPECT_TRUE(got.count({10, 12}));
    EXPECT_FALSE(got.count({10, 7}));
    EXPECT_FALSE(got.count({10, 13}));
    // Round: the cap's corner pixel is cut.
    EXPECT_FALSE(got.count({3, 8}));
}

TEST(GdiPens, DashStylesOnThinPensOnly)
{
    Canvas c(30, 5);
    c.dc.setPenStyle(PS_DOT);
    // The line has 12 pixels, both ends included. The pattern is three on and three off from the
    // start, which gives 0 to 2 and 6 to 8.
    c.dc.Line(0, 2, 11, 2, Red);
    EXPECT_EQ(painted(c.s), (PixelSet{{0, 2}, {1, 2}, {2, 2}, {6, 2}, {7, 2}, {8, 2}}));

    Canvas d(30, 5);
    // A null pen wins over the colour passed to the call, for lines and for points.
    d.dc.setPenStyle(PS_NULL);
    d.dc.Line(0, 2, 11, 2, Red);
    d.dc.PSet(3, 3, Red);
    EXPECT_TRUE(painted(d.s).empty());

    Canvas e(30, 9);
    e.dc.setPenStyle(PS_DASH);
    e.dc.setPenWidth(3);
    e.dc.Line(2, 4, 25, 4, Red);
    // The box reaches one pixel beyond each end of 2 to 25. A dot of width 3 keeps its corners, so
    // the caps are square and the result is a full rectangle.
    EXPECT_EQ(painted(e.s), box(1, 3, 26, 5)) << "a wide dashed pen draws solid";
}

TEST(GdiShapes, RectangleCoversTheBoxRightAndBottomExclusive)
{
    Canvas c;
    c.dc.setPenColor(Red);
    // Right and bottom are exclusive, so 7 and 9 make 6 and 8 the last column and row. The pen's
    // outline lies within that box, and a brush fills what is left inside it, columns 3 to 5 and
    // rows 4 to 7.
    c.dc.Rectangle(2, 3, 7, 9);
    EXPECT_EQ(painted(c.s), outline(2, 3, 6, 8)) << "hollow brush: outline only";

    Canvas d;
    d.dc.setPenColor(Red);
    d.dc.setBrush({BS_SOLID, Blue});
    d.dc.Rectangle(7, 9, 2, 3); // reversed corners are normalised
    EXPECT_EQ(painted(d.s), box(2, 3, 6, 8));
    for (auto [x, y] : outline(2, 3, 6, 8))
        EXPECT_EQ(d.s.pixel(x, y), Red);
    for (auto [x, y] : box(3, 4, 5, 7))
        EXPECT_EQ(d.s.pixel(x, y), Blue);

    Canvas e;
    e.dc.Rectangle(4, 4, 4, 9);
    EXPECT_TRUE(painted(e.s).empty()) << "an empty box draws nothing";
}

TEST(GdiShapes, WideRectangleStraddlesItsPath)
{
    Canvas c(30, 30);
    c.dc.setPenWidth(3);
    // The outline runs through the centres of the box's edge pixels, from 5 to 16 - 1 = 15. A pen
    // of width 3 adds one pixel on each side, so the left edge covers columns 4 to 6 and the whole
    // figure ends at 16.
    c.dc.Rectangle(5, 5, 16, 16); // path on 5..15
    const PixelSet got = painted(c.s);
    EXPECT_TRUE(got.count({4, 10}));   // one outwards
    EXPECT_TRUE(got.count({6, 10}));   // one inwards
    EXPECT_FALSE(got.count({3, 10}));
    EXPECT_FALSE(got.count({7, 10}));
    EXPECT_TRUE(got.count({16, 10}));
    EXPECT_FALSE(got.count({17, 10}));
    EXPECT_TRUE(got.count({10, 4}));
    EXPECT_TRUE(got.count({10, 16}));

    // Wide pens round the outer corners.
    Canvas d(30, 30);
    d.dc.setPenWidth(5);
    d.dc.Rectangle(5, 5, 16, 16);
    EXPECT_TRUE(d.s.pixel(3, 10) != White);
    // The path's corner is (5, 5) and (3, 3) lies (-2, -2) from it, outside the round pen of width
    // 5, although column 3 is painted further down the edge.
    EXPECT_TRUE(d.s.pixel(3, 3) == White);
}

TEST(GdiShapes, EllipseFitsItsBoxExactly)
{
    // Even and odd sizes are mixed because their centres fall between pixels or on one, and the
    // 1x5 box has no room for two sides.
    for (auto [w, h] : {std::pair{10, 8}, {7, 7}, {1, 5}, {2, 2}, {31, 12}}) {
        Canvas c(40, 20);
        c.dc.setBrush({BS_SOLID, Blue});
        c.dc.setPenColor(Red);
        c.dc.Ellipse(3, 4, 3 + w, 4 + h);
        const PixelSet got = painted(c.s);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (auto [x, y] : got) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Mirror symmetric in both directions.
            EXPECT_TRUE(got.count({3 + w - 1 - (x - 3), y})) << w << "x" << h;
            EXPECT_TRUE(got.count({x, 4 + h - 1 - (y - 4)})) << w << "x" << h;
        }
        EXPECT_EQ(minX, 3);
        EXPECT_EQ(maxX, 3 + w - 1) << w << "x" << h;
        EXPECT_EQ(minY, 4);
        EXPECT_EQ(maxY, 4 + h - 1) << w << "x" << h;
    }

    // Outline of a hollow ellipse is closed: filling inside stays inside.
    Canvas c(40, 40);
    c.dc.setPenColor(Red);
    c.dc.Ellipse(5, 5, 30, 25);
    EXPECT_EQ(c.s.pixel(17, 15), White);
    // The fill spreads through white pixels, so a single gap in the outline would let it out to
    // the corners checked next. (17, 5) is the top of the outline and must stay red.
    EXPECT_TRUE(floodFill(c.s, 17, 15, White, FLOODFILLSURFACE, Blue));
    EXPECT_EQ(c.s.pixel(0, 0), White);
    EXPECT_EQ(c.s.pixel(39, 39), White);
    EXPECT_EQ(c.s.pixel(17, 5), Red);
}

TEST(GdiShapes, BasicBoxesIncludeBothCorners)
{
    Canvas c;
    // The second corner is included here, unlike in Rectangle: the box ends at column 6 and row 5.
    // This is also why a box from a point to itself is one pixel, where Rectangle with equal sides
    // draws nothing.
    c.dc.Line(2, 2, 6, 5, Red, LineKind::Box);
    EXPECT_EQ(painted(c.s), outline(2, 2, 6, 5));

    Canvas d;
    d.dc.Line(6, 5, 2, 2, Red, LineKind::BoxFilled);
    EXPECT_EQ(painted(d.s), box(2, 2, 6, 5));
    // The position ends at the second point as it was given, even when the corners are in reverse
    // order.
    EXPECT_EQ(d.dc.currentX(), 2);

    Canvas e;
    e.dc.Line(4, 4, 4, 4, Red, LineKind::Box);
    EXPECT_EQ(painted(e.s), box(4, 4, 4, 4)) << "a zero-size box is one pixel";
}

TEST(GdiShapes, CircleCoversCentrePlusMinusRadius)
{
    Canvas c(100, 100);
    // Radius 5 spans 5 + 1 + 5 = 11 pixels in each direction, 45 to 55, with the centre on a
    // pixel.
    c.dc.Circle(50, 50, 5, Red);
    const PixelSet got = painted(c.s);
    EXPECT_TRUE(got.count({45, 50}));
    EXPECT_TRUE(got.count({55, 50}));
    EXPECT_TRUE(got.count({50, 45}));
    EXPECT_TRUE(got.count({50, 55}));
    EXPECT_FALSE(got.count({44, 50}));
    EXPECT_FALSE(got.count({56, 50}));
    EXPECT_FALSE(got.count({50, 50})) << "hollow brush";

    Canvas d(100, 100);
    d.dc.setBrush({BS_SOLID, Red});
    d.dc.Circle(50, 50, 5, Red);
    EXPECT_EQ(d.s.pixel(50, 50), Red);
    EXPECT_EQ(d.s.pixel(47, 47), Red);
}

TEST(GdiDrawModes, InvertAndXorTwiceRestore)
{
    // Noise so that every channel bit matters.
    Surface base(40, 40);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            base.setPixel(x, y, rng() & 0xFFFFFF);

    // Each of these modes undoes itself when it is applied to a pixel twice with the same colour.
    // The second drawing must therefore touch the same pixels as the first, also where figures
    // overlap.
    for (int mode : {R2_NOT, R2_XORPEN, R2_NOTXORPEN}) {
        for (int width : {1, 4}) {
            Surface s = base;
            // The detach keeps base apart from s, since base is the picture both comparisons are
            // made against.
            s.image().detach();
            DC dc(&s);
            dc.SetROP2(mode);
            dc.setPenWidth(width);
            dc.setPenStyle(PS_DOT);
            dc.setPenColor(RGB(0x5A, 0xC3, 0x0F));
            dc.setBrush({BS_SOLID, RGB(0x33, 0x66, 0x99)});
            // It begins with MoveTo, so both runs start from the same position. Otherwise the end
            // of the first run could change which pixels the first line of the second run draws.
            auto drawAll = [&] {
                dc.MoveTo(2, 2);
                dc.LineTo(30, 17);
                dc.LineTo(3, 35);
                dc.Line(10, 10, 10, 10, RGB(1, 2, 3)); // P to P, as a lasso start
                dc.Line(5, 30, 35, 5, RGB(9, 9, 9), LineKind::Box);
                dc.Rectangle(8, 8, 25, 20);
                dc.Ellipse(12, 3, 38, 30);
                dc.Circle(20, 20, 9, RGB(200, 100, 50));
                dc.PSet(20, 20, RGB(4, 5, 6));
            };
            drawAll();
            // Without this check a drawing that did nothing would also pass the comparison after
            // the second run.
            EXPECT_NE(s.image(), base.image()) << mode;
            drawAll();
            EXPECT_EQ(s.image(), base.image()) << "mode " << mode << " width " << width;
        }
    }
}

TEST(GdiDrawModes, ChainedBasicLinesInvertEachPixelOnce)
{
    // A lasso drawn move by move: each Line starts where the last one ended.
    for (int mode : {R2_NOT, R2_XORPEN, R2_COPYPEN}) {
        Canvas c(12, 12, Black);
        c.dc.SetROP2(mode);
        c.dc.setPenColor(White);
        c.dc.Line(5, 5, 5, 5, White);
        // This line starts where the last one ended, so its start pixel is left out and only (6,
        // 5) is new. If (5, 5) were drawn again, R2_NOT would turn it back to black and it would
        // be missing from the painted set.
        c.dc.Line(5, 5, 6, 5, White);
        c.dc.Line(6, 5, 8, 5, White);
        c.dc.Line(8, 5, 8, 7, White);
        c.dc.Line(8, 7, 8, 7, White);
        EXPECT_EQ(painted(c.s, Black), (PixelSet{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {8, 6}, {8, 7}})) << mode;
    }
    // Lines that do not continue the last one each draw both ends.
    Canvas d(12, 12, Black);
    d.dc.SetROP2(R2_NOT);
    d.dc.Line(1, 1, 4, 1, 0);
    d.dc.Line(4, 1, 4, 1, 0); // continues: nothing new
    d.dc.PSet(9, 9, 0);
    // The PSet has broken the chain, so this line draws its start as well. (4, 1) was already
    // inverted by the first line and now returns to black, which is why the expected set has (4,
    // 2) and (4, 3) but not (4, 1).
    d.dc.Line(4, 1, 4, 3, 0); // after another figure: starts afresh
    EXPECT_EQ(painted(d.s, Black), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {9, 9}}));
}

TEST(GdiDrawModes, BinaryRasterOpsPerChannel)
{
    // The channels hold different bits, so a mix-up of operands or channels shows. For the red
    // byte, pen 0xF0 and destination 0xCC give 0x3C with XOR, and pen & ~dst gives 0xF0 & 0x33 =
    // 0x30.
    const OleColor pen = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0x33, 0xAA);
    struct Case {
        int mode;
        OleColor expect;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_WHITE, 0xFFFFFF},
        {R2_COPYPEN, pen},
        {R2_NOTCOPYPEN, ~pen & 0xFFFFFF},
        {R2_NOP, dst},
        {R2_NOT, ~dst & 0xFFFFFF},
        {R2_XORPEN, pen ^ dst},
        {R2_NOTXORPEN, ~(pen ^ dst) & 0xFFFFFF},
        {R2_MASKPEN, pen & dst},
        {R2_MERGEPEN, pen | dst},
        {R2_MASKPENNOT, pen & ~dst & 0xFFFFFF},
        {R2_MERGENOTPEN, (~pen | dst) & 0xFFFFFF},
    };
    for (const Case& k : cases) {
        Canvas c(3, 3, dst);
        c.dc.SetROP2(k.mode);
        c.dc.PSet(1, 1, pen);
        EXPECT_EQ(c.s.pixel(1, 1), k.expect) << "mode " << k.mode;
        EXPECT_EQ(c.s.pixel(0, 0), dst);
    }
    Canvas c;
    // SetROP2 returns the mode it replaces. Valid modes run from 1 to 16; the values just outside,
    // 0 and 17, return 0 and leave the current mode in force.
    EXPECT_EQ(c.dc.SetROP2(R2_NOT), R2_COPYPEN);
    EXPECT_EQ(c.dc.SetROP2(0), 0);
    EXPECT_EQ(c.dc.SetROP2(17), 0);
    EXPECT_EQ(c.dc.rop2(), R2_NOT);
}

// ---------------------------------------------------------------- flood fill

namespace {

// Plain breadth-first reference.
void referenceFill(Surface& s, int x, int y, OleColor color, FloodFillType type, OleColor fill)
{
    if (!s.contains(x, y))
        return;
    // Surface mode spreads through pixels of the given colour. Border mode spreads through
    // everything except that colour, including pixels that already have the fill colour.
    auto inside = [&](int px, int py) {
        return type == FLOODFILLSURFACE ? s.pixel(px, py) == color : s.pixel(px, py) != color;
    };
    if (!inside(x, y))
        return;
    std::vector<char> seen(static_cast<size_t>(s.width()) * s.height(), 0);
    std::deque<std::pair<int, int>> todo{{x, y}};
    // Pixels are marked when they are queued, not when they are taken out, so none enters the
    // queue twice through two neighbours.
    seen[static_cast<size_t>(y) * s.width() + x] = 1;
    std::vector<std::pair<int, int>> area;
    while (!todo.empty()) {
        auto [px, py] = todo.front();
        todo.pop_front();
        area.push_back({px, py});
        // Only the four edge neighbours count. Adding the diagonals would let the fill slip
        // between pixels that touch at a corner.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = px + dx, ny = py + dy;
            // The bounds test has to come first: a column of -1 would otherwise index the last
            // pixel of the row above, or lie before the start of the array.
            if (!s.contains(nx, ny) || seen[static_cast<size_t>(ny) * s.width() + nx] || !inside(nx, ny))
                continue;
            seen[static_cast<size_t>(ny) * s.width() + nx] = 1;
            todo.push_back({nx, ny});
        }
    }
    // Painting waits until the search is over, so inside judges the original colours throughout.
    for (auto [px, py] : area)
        s.setPixel(px, py, fill);
}

} // namespace

TEST(GdiFloodFill, DoesNotLeakThroughADiagonalWall)
{
    for (FloodFillType type : {FLOODFILLSURFACE, FLOODFILLBORDER}) {
        Canvas c(20, 20);
        // The wall consists of the pixels with x + y = 19, such as (10, 9). The two sides meet
        // across it only at corners, so a fill that steps diagonally would reach (18, 18).
        c.dc.Line(0, 19, 19, 0, Black); // one-pixel diagonal, corners touching
        const OleColor key = type == FLOODFILLSURFACE ? White : Black;
        EXPECT_TRUE(floodFill(c.s, 2, 2, key, type, Red));
        EXPECT_EQ(c.s.pixel(2, 2), Red);
        EXPECT_EQ(c.s.pixel(0, 0), Red);
        EXPECT_EQ(c.s.pixel(18, 18), White) << "leaked, mode " << type;
        EXPECT_EQ(c.s.pixel(19, 19), White);
        EXPECT_EQ(c.s.pixel(10, 9), Black);
    }
}

TEST(GdiFloodFill, MatchesAReferenceOnNoise)
{
    std::mt19937 rng(42);
    // Walls of black, areas of white with islands of blue and of the fill
    // colour itself, which border mode must still fill through.
    const OleColor palette[] = {Black, Black, White, White, White, Blue, Red};
    // Half the rounds with sparse walls: long runs, filled a block at a time.
    const OleColor sparse[] = {White, White, White, White, White, White, White, White, White, White, White, White,
                               White, White, White, White, White, White, Black, Blue};
    // Odd rounds take the sparse palette, where 18 of 20 entries are white, and even rounds the
    // dense one. Sizes go from 1 to 60 each way, so single rows and columns can occur.
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 60), h = 1 + static_cast<int>(rng() % 60);
        Surface s(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.setPixel(x, y, round % 2 ? sparse[rng() % 20] : palette[rng() % 7]);
        const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
        for (FloodFillType type : {FLOODFILLSURFACE, FLOODFILLBORDER}) {
            // In surface mode the seed's own colour is the key, so the seed always qualifies. In
            // border mode the seed may be a black pixel, and then both fills must leave the
            // picture unchanged.
            const OleColor key = type == FLOODFILLSURFACE ? s.pixel(x, y) : Black;
            Surface mine = s, ref = s;
            mine.image().detach();
            ref.image().detach();
            floodFill(mine, x, y, key, type, Red);
            referenceFill(ref, x, y, key, type, Red);
            ASSERT_EQ(mine.image(), ref.image()) << "round " << round << " type " << type;
        }
    }
}

TEST(GdiFloodFill, SeedRulesAndTheDcBrush)
{
    Canvas c(10, 10);
    EXPECT_FALSE(floodFill(c.s, -1, 3, White, FLOODFILLSURFACE, Red));
    EXPECT_FALSE(floodFill(c.s, 3, 10, White, FLOODFILLSURFACE, Red));
    EXPECT_FALSE(floodFill(c.s, 3, 3, Blue, FLOODFILLSURFACE, Red)) << "seed not of the colour";
    EXPECT_FALSE(floodFill(c.s, 3, 3, White, FLOODFILLBORDER, Red)) << "seed on the border colour";
    EXPECT_TRUE(painted(c.s).empty());
    // A valid seed counts as success even if no pixel changes, in contrast to the four refused
    // seeds above.
    EXPECT_TRUE(floodFill(c.s, 3, 3, White, FLOODFILLSURFACE, White)) << "same colour: nothing to change";
    EXPECT_TRUE(painted(c.s).empty());

    // The DC fills with its brush, and not at all with a hollow brush.
    EXPECT_FALSE(c.dc.ExtFloodFill(3, 3, White, FLOODFILLSURFACE));
    c.dc.setBrush({BS_SOLID, Red});
    // If the draw mode applied to the fill, the white area would turn black. The brush's red must
    // come out instead, and an empty set against a red background means that every pixel is red.
    c.dc.SetROP2(R2_NOT); // the fill is a plain paint
    EXPECT_TRUE(c.dc.ExtFloodFill(3, 3, White, FLOODFILLSURFACE));
    EXPECT_EQ(painted(c.s, Red).size(), 0u);
}

TEST(GdiFloodFill, LargeSerpentineAreaWithoutRecursion)
{
    // A comb of walls forces the fill to turn back 500 times.
    const int w = 1000, h = 1000;
    Canvas c(w, h);
    for (int x = 1; x < w; x += 2) {
        // The walls stand on the odd columns and leave their gap at the bottom and the top in
        // turn: column 1 is open at row 999, column 3 at row 0. The way through is about half a
        // million pixels long, far too deep for one nested call per pixel.
        const bool fromTop = (x / 2) % 2 == 0;
        c.dc.Line(x, fromTop ? 0 : 1, x, fromTop ? h - 2 : h - 1, Black);
    }
    EXPECT_TRUE(floodFill(c.s, 0, 0, White, FLOODFILLSURFACE, Red));
    // Column 998 is the last open one, reached after passing the gaps of all the walls before it.
    EXPECT_EQ(c.s.pixel(w - 2, h / 2), Red);
    for (int y = 0; y < h; y += 97)
        for (int x = 0; x < w; x += 2)
            ASSERT_EQ(c.s.pixel(x, y), Red) << x << "," << y;
}

// ---------------------------------------------------------------- text

TEST(GdiText, TextIsDrawnInOneColourWithoutSmoothing)
{
    Canvas c(120, 40);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(12);
    c.dc.setFont(f);
    c.dc.SetTextColor(Red);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.TextOut(5, 5, QStringLiteral("Hello"));
    const QSize ext = c.dc.GetTextExtent(QStringLiteral("Hello"));
    // The expected height comes from a font set in pixels: 12 pt is 240 twips, and 240 / 15 = 16.
    // The size thus does not depend on the screen's resolution.
    EXPECT_EQ(ext.height(), QFontMetrics([&] {
                                QFont g = f;
                                g.setPixelSize(16); // 12 pt at 15 twips per pixel
                                return g;
                            }()).height());
    const PixelSet ink = painted(c.s);
    // Without any ink the loop below would check nothing and pass.
    ASSERT_FALSE(ink.empty());
    for (auto [x, y] : ink) {
        EXPECT_EQ(c.s.pixel(x, y), Red) << "smoothed pixel at " << x << "," << y;
        // The point given to TextOut is the top left of the text cell, not the baseline, so no ink
        // may lie above or left of it.
        EXPECT_GE(x, 5);
        EXPECT_GE(y, 5);
        EXPECT_LT(y, 5 + ext.height());
    }

    Canvas d(120, 40);
    d.dc.setFont(f);
    d.dc.SetBkMode(OPAQUE);
    d.dc.SetBkColor(Blue);
    d.dc.TextOut(5, 5, QStringLiteral("Hi"));
    // In opaque mode the whole cell is filled, down to its last row, and (4, 5) shows that the
    // fill starts at the given column. The extent measured for "Hello" serves here too, since both
    // canvases use the same font.
    EXPECT_EQ(d.s.pixel(5, 5 + ext.height() - 1), Blue);
    EXPECT_EQ(d.s.pixel(4, 5), White);
}

TEST(GdiText, PrintUsesThePenColourAndMovesDownALine)
{
    Canvas c(120, 80);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    c.dc.setFont(f);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.setPenColor(Blue);
    c.dc.setCurrentXY(10, 3);
    // The carriage return and line feed count as one break, and Print ends with another. Two lines
    // are therefore added to y = 3, and x returns to 0, not to the starting column 10.
    c.dc.Print(QStringLiteral("Ab\r\nCd"));
    const int lineHeight = QFontMetrics(f).height();
    EXPECT_DOUBLE_EQ(c.dc.currentX(), 0);
    EXPECT_DOUBLE_EQ(c.dc.currentY(), 3 + 2 * lineHeight);
    bool secondLine = false;
    for (auto [x, y] : painted(c.s)) {
        EXPECT_EQ(c.s.pixel(x, y), Blue);
        // One pixel at or below the top of the second line is enough to prove that "Cd" was drawn
        // there and not merely counted in the position.
        secondLine = secondLine || y >= 3 + lineHeight;
    }
    EXPECT_TRUE(secondLine);
}
