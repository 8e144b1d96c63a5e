// Block transfers: raster ops, clipping, stretching, mirroring, key colours
// and regions.

#include "gdi/gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using namespace orv;
using namespace orv::gdi;

namespace {

// Colours are 0x00BBGGRR, with red in the low byte. White is also what a Surface holds when it is
// built without a fill colour, so the tests below read white as "not written".
constexpr OleColor White = 0xFFFFFF;
constexpr OleColor Key = 0x8894A0;

Surface fromRows(const std::vector<std::vector<OleColor>>& rows)
{
    // The width is taken from the first row, so there must be at least one row and no later row
    // may be shorter: the copy loop indexes each row up to that width without a check.
    Surface s(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.setPixel(x, y, rows[y][x]);
    return s;
}

std::vector<std::vector<OleColor>> rowsOf(const Surface& s)
{
    // Stored row first, as fromRows takes it, so the result can be compared with a literal laid
    // out like the picture. gtest can print nested vectors, which makes a mismatch readable.
    std::vector<std::vector<OleColor>> out(s.height(), std::vector<OleColor>(s.width()));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            out[y][x] = s.pixel(x, y);
    return out;
}

// Distinct pixels: column x, row y -> (x, y, 7).
Surface numbered(int w, int h)
{
    // The column goes into the red byte and the row into the green one, so a misplaced pixel tells
    // where it was read. Pixels stay distinct as long as w and h are at most 256.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(x, y, RGB(x, y, 7));
    return s;
}

} // namespace

TEST(GdiBitBlt, RasterOpsOnATwoByTwoFixture)
{
    const Surface src = fromRows({{0x000000, 0xFFFFFF}, {0x123456, 0xF0F0F0}});
    const Surface dst0 = fromRows({{0xFFFFFF, 0x000000}, {0x0F0F0F, 0x654321}});
    const OleColor brush = RGB(0x11, 0x22, 0x33);
    // f works out the expected pixel from the source and the old destination. Complements are
    // masked with 0xFFFFFF because ~ also sets the top byte, which is not part of a colour:
    // ~0x123456 is 0xFFEDCBA9, and the expected pixel is 0xEDCBA9.
    struct Case {
        const char* name;
        std::uint32_t rop;
        std::function<OleColor(OleColor s, OleColor d)> f;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, [](OleColor s, OleColor) { return s; }},
        {"SRCAND", SRCAND, [](OleColor s, OleColor d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](OleColor s, OleColor d) { return s | d; }},
        {"SRCINVERT", SRCINVERT, [](OleColor s, OleColor d) { return s ^ d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](OleColor s, OleColor) { return ~s & 0xFFFFFF; }},
        {"BLACKNESS", BLACKNESS, [](OleColor, OleColor) { return OleColor(0); }},
        {"WHITENESS", WHITENESS, [](OleColor, OleColor) { return OleColor(0xFFFFFF); }},
        {"DSTINVERT", DSTINVERT, [](OleColor, OleColor d) { return ~d & 0xFFFFFF; }},
        {"SRCERASE", SRCERASE, [](OleColor s, OleColor d) { return s & ~d & 0xFFFFFF; }},
        {"NOTSRCERASE", NOTSRCERASE, [](OleColor s, OleColor d) { return ~(s | d) & 0xFFFFFF; }},
        {"MERGEPAINT", MERGEPAINT, [](OleColor s, OleColor d) { return (~s | d) & 0xFFFFFF; }},
        {"PATCOPY", PATCOPY, [=](OleColor, OleColor) { return brush; }},
        {"PATINVERT", PATINVERT, [=](OleColor, OleColor d) { return brush ^ d; }},
        {"MERGECOPY", MERGECOPY, [=](OleColor s, OleColor) { return brush & s; }},
        // A code without a fast path: D and not S, or P (truth table 0xBA... no: 0xF2).
        {"DSna|P", 0x00F20000, [=](OleColor s, OleColor d) { return ((d & ~s) | brush) & 0xFFFFFF; }},
    };
    // The code of the last case follows from the usual operand patterns P = 0xF0, S = 0xCC and D =
    // 0xAA: D & ~S is 0x22, and 0x22 | 0xF0 gives 0xF2, which sits in bits 16 to 23 of the raster
    // op.
    for (const Case& k : cases) {
        Surface dst = dst0;
        // Copies of a QImage share one pixel buffer until they are detached. dst0 has to keep its
        // old pixels, since each expectation is computed from them after the transfer and the next
        // case starts from them.
        dst.image().detach();
        ASSERT_TRUE(bitBlt(dst, 0, 0, 2, 2, &src, 0, 0, k.rop, brush)) << k.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(dst.pixel(x, y), k.f(src.pixel(x, y), dst0.pixel(x, y)))
                    << k.name << " at " << x << "," << y;
        EXPECT_EQ(dst.image().format(), QImage::Format_RGB32);
        // RGB32 keeps 0xFF in the top byte. An op applied to whole 32-bit words would break that:
        // inverting the destination, or combining two opaque pixels with XOR, turns 0xFF into 0.
        EXPECT_EQ(dst.image().pixel(0, 0) >> 24, 0xFFu) << k.name << " keeps the picture opaque";
    }
    // Ops without a source need none.
    Surface dst = dst0;
    dst.image().detach();
    EXPECT_TRUE(bitBlt(dst, 0, 0, 2, 2, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(dst.pixel(0, 0), 0u);
    // A null source is refused when the op reads the source, while DSTINVERT above accepts it and
    // turns the white pixel at (0, 0) black.
    EXPECT_FALSE(bitBlt(dst, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiBitBlt, ClippedToBothPictures)
{
    const Surface src = numbered(4, 4);
    Surface dst(5, 5);
    // Destination off the top-left, source running past its right edge.
    EXPECT_TRUE(bitBlt(dst, -1, -1, 10, 10, &src, 1, 0, SRCCOPY));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Cutting one column and one row off the destination moves the source start by the
            // same amount. Destination (0, 0) therefore reads source (1 + 1, 0 + 1) = (2, 1), and
            // only columns 0 to 1 and rows 0 to 2 find a source pixel; the rest stay white.
            const int sx = x + 1 + 1, sy = y + 1;
            const OleColor expect = (sx < 4 && sy < 4) ? RGB(sx, sy, 7) : White;
            EXPECT_EQ(dst.pixel(x, y), expect) << x << "," << y;
        }
    Surface none(3, 3);
    // A source window that misses the picture is a success that draws nothing. A zero width, two
    // lines further down, is a failure instead.
    EXPECT_TRUE(bitBlt(none, 0, 0, 3, 3, &src, -10, -10, SRCCOPY));
    EXPECT_EQ(none.pixel(1, 1), White);
    EXPECT_FALSE(bitBlt(none, 0, 0, 0, 3, &src, 0, 0, SRCCOPY));
}

TEST(GdiBitBlt, FarOffsetsCopyNothing)
{
    // Offsets whose differences leave 32 bits must not wrap back into either
    // picture (they used to, and wrote outside the image).
    const Surface src = numbered(4, 4);
    // The first case needs 0 - INT_MIN, which is 2147483648 and one more than an int holds. In the
    // fourth the destination ends left of the picture, and in the last its right edge lies beyond
    // INT_MAX.
    struct { int x, y, w, h, sx, sy; } cases[] = {
        {0, 0, 5, 5, INT_MIN, 0},
        {0, 0, 5, 5, 0, INT_MIN},
        {0, 0, 5, 5, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX - 1, 0, INT_MAX, 5, INT_MIN, 0},
    };
    for (auto c : cases) {
        Surface dst(5, 5);
        EXPECT_TRUE(bitBlt(dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, SRCCOPY));
        Surface self = numbered(5, 5);
        // The same offsets with source and destination in one picture. With SRCINVERT a stray
        // overlap would show, since XOR with a numbered pixel changes the value unless that pixel
        // is 0, and here the blue byte is 7.
        EXPECT_TRUE(bitBlt(self, c.x, c.y, c.w, c.h, &self, c.sx, c.sy, SRCINVERT));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(dst.pixel(x, y), White) << c.sx << "," << c.sy;
                ASSERT_EQ(self.pixel(x, y), RGB(x, y, 7)) << c.sx << "," << c.sy;
            }
    }
}

TEST(GdiBitBlt, OverlappingCopyWithinOnePicture)
{
    // The directions differ because no single scan order suits them all. Copying down and right
    // from the top-left corner would overwrite source pixels before they are read, and copying up
    // and left has the same trouble from the other end. The 3x3 block starts at (1, 1), so each
    // shift stays inside the 6x6 picture.
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, -1}, {2, 0}, {0, -1}, {-1, 2}}) {
        Surface s = numbered(6, 6);
        const Surface before = numbered(6, 6);
        bitBlt(s, 1 + dx, 1 + dy, 3, 3, &s, 1, 1, SRCCOPY);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(s.pixel(1 + dx + x, 1 + dy + y), before.pixel(1 + x, 1 + y)) << dx << "," << dy;
        Surface t = numbered(6, 6);
        // XOR also reads the destination, so both operands must be the values from before the
        // call. A source pixel already changed earlier in the same transfer would give a wrong
        // result here.
        bitBlt(t, 1 + dx, 1 + dy, 3, 3, &t, 1, 1, SRCINVERT);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(t.pixel(1 + dx + x, 1 + dy + y),
                          before.pixel(1 + x, 1 + y) ^ before.pixel(1 + dx + x, 1 + dy + y));
    }
}

TEST(GdiStretchBlt, NegativeExtentsMirror)
{
    const Surface src = numbered(3, 2);
    const int W = 3, H = 2;
    // A negative extent runs back from its start, and the start itself is excluded: x = 3 with
    // width -3 covers columns 2, 1, 0. Mirroring results when the signs of source and destination
    // differ; in the cancel case both are negative, so the picture comes out unchanged.
    auto flip = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
        Surface dst(W, H);
        EXPECT_TRUE(stretchBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, SRCCOPY, BLACKONWHITE));
        return dst;
    };
    const Surface h = flip(W, 0, -W, H, 0, 0, W, H);
    const Surface v = flip(0, H, W, -H, 0, 0, W, H);
    const Surface both = flip(W, H, -W, -H, 0, 0, W, H);
    const Surface cancel = flip(W, 0, -W, H, W, 0, -W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(h.pixel(x, y), src.pixel(W - 1 - x, y));
            EXPECT_EQ(v.pixel(x, y), src.pixel(x, H - 1 - y));
            EXPECT_EQ(both.pixel(x, y), src.pixel(W - 1 - x, H - 1 - y));
            EXPECT_EQ(cancel.pixel(x, y), src.pixel(x, y));
        }
    // Mirroring the picture onto itself twice gives it back.
    Surface s = numbered(5, 4);
    // Source and destination are the same pixels, so the right half would read columns the left
    // half has already replaced unless the source is kept aside. Column 0 must receive old column
    // 4.
    stretchBlt(s, 0, 0, 5, 4, s, 5, 0, -5, 4, SRCCOPY);
    EXPECT_EQ(s.pixel(0, 1), RGB(4, 1, 7));
    stretchBlt(s, 0, 0, 5, 4, s, 5, 0, -5, 4, SRCCOPY);
    EXPECT_EQ(rowsOf(s), rowsOf(numbered(5, 4)));
}

TEST(GdiStretchBlt, PixelCentreMapping)
{
    const Surface src = numbered(4, 4);
    // Enlarging repeats pixels: 2 -> 5 takes columns 0 0 0 1 1 (centres at
    // 0.2, 0.6, 1.0, 1.4, 1.8).
    Surface up(5, 1);
    stretchBlt(up, 0, 0, 5, 1, src, 0, 0, 2, 1, SRCCOPY, COLORONCOLOR);
    // Column x reads the source at (x + 0.5) * 2 / 5, rounded down. The centre of column 2 falls
    // on exactly 1.0 and so belongs to source column 1.
    const int expectUp[] = {0, 0, 1, 1, 1};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(redOf(up.pixel(x, 0)), expectUp[x]) << x;
    // Shrinking by two keeps the second of each pair (centre 1, 3).
    Surface down(2, 2);
    stretchBlt(down, 0, 0, 2, 2, src, 0, 0, 4, 4, SRCCOPY, COLORONCOLOR);
    EXPECT_EQ(down.pixel(0, 0), RGB(1, 1, 7));
    EXPECT_EQ(down.pixel(1, 1), RGB(3, 3, 7));
    // A fractional source window at 4:1: x 0.5 .. 2.5 onto 8 pixels.
    Surface zoom(8, 1);
    stretchBltF(zoom, 0, 0, 8, 1, src, 0.5, 0, 2, 1, SRCCOPY);
    // The centres are 0.5 + (x + 0.5) / 4, that is 0.625, 0.875, 1.125 and so on to 2.375.
    // Rounding the window's start to a whole pixel first would lose the short runs at both ends.
    const int expectZoom[] = {0, 0, 1, 1, 1, 1, 2, 2};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(redOf(zoom.pixel(x, 0)), expectZoom[x]) << x;
    // Source partly outside: those destination pixels stay.
    Surface part(4, 1);
    stretchBlt(part, 0, 0, 4, 1, src, 2, 0, 4, 1, SRCCOPY);
    // The window covers source columns 2 to 5 of a picture 4 wide: destination 0 and 1 read
    // columns 2 and 3, and the other two have nothing to read.
    EXPECT_EQ(redOf(part.pixel(1, 0)), 3);
    EXPECT_EQ(part.pixel(2, 0), White);
    EXPECT_EQ(part.pixel(3, 0), White);
}

TEST(GdiStretchBlt, SourceFarOutsideDrawsNothing)
{
    const Surface src = numbered(4, 4);
    // These values exceed even a 64-bit integer, which ends near 9.2e18, and converting such a
    // double to an integer is undefined in C++. The range has to be tested while the numbers are
    // still doubles.
    struct { double sx, sy, sw, sh; } cases[] = {
        {1e300, 0, 1e300, 4}, {-1e300, 0, 1e300, 4}, {0, 1e19, 4, 1e19}, {-1e19, -1e19, -1e19, 4},
    };
    for (auto c : cases) {
        Surface dst(5, 5);
        EXPECT_TRUE(stretchBltF(dst, 0, 0, 5, 5, src, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(dst.pixel(x, y), White) << c.sx << "," << c.sy;
    }
}

TEST(GdiStretchBlt, ShrinkModesCombineDroppedPixels)
{
    const Surface src = fromRows({{0x0F0F0F, 0xF0F0F0, 0xFFFFFF, 0x00FF00}});
    struct Case {
        StretchMode mode;
        OleColor first, second;
    } cases[] = {
        {BLACKONWHITE, 0x000000, 0x00FF00},
        {WHITEONBLACK, 0xFFFFFF, 0xFFFFFF},
        {COLORONCOLOR, 0xF0F0F0, 0x00FF00},
    };
    // Each destination pixel stands for two source pixels. For the first pair, 0x0F0F0F AND
    // 0xF0F0F0 is 0, OR is 0xFFFFFF, and COLORONCOLOR takes the second pixel of the pair,
    // 0xF0F0F0.
    for (const Case& k : cases) {
        Surface dst(2, 1);
        stretchBlt(dst, 0, 0, 2, 1, src, 0, 0, 4, 1, SRCCOPY, k.mode);
        EXPECT_EQ(dst.pixel(0, 0), k.first) << k.mode;
        EXPECT_EQ(dst.pixel(1, 0), k.second) << k.mode;
    }
    // A fresh DC shrinks with AND.
    Surface s1 = src, d1(2, 1);
    DC from(&s1), to(&d1);
    EXPECT_EQ(to.stretchMode(), BLACKONWHITE);
    StretchBlt(to, 0, 0, 2, 1, from, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(d1.pixel(0, 0), 0u);
    // At 1:1 the modes make no difference and other ops apply.
    Surface d2(4, 1, 0xFFFFFF);
    stretchBlt(d2, 0, 0, 4, 1, src, 0, 0, 4, 1, NOTSRCCOPY, BLACKONWHITE);
    EXPECT_EQ(d2.pixel(1, 0), 0x0F0F0Fu);
}

TEST(GdiTransparentBlt, KeyPixelsAreLeftOut)
{
    const Surface src = fromRows({{Key, 0x112233}, {0x445566, Key}});
    Surface dst(4, 4, White);
    // Each source pixel becomes a 2x2 block. The blocks of the two key pixels leave the white
    // destination as it was.
    EXPECT_TRUE(transparentBlt(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, Key));
    const std::vector<std::vector<OleColor>> expect = {
        {White, White, 0x112233, 0x112233},
        {White, White, 0x112233, 0x112233},
        {0x445566, 0x445566, White, White},
        {0x445566, 0x445566, White, White},
    };
    EXPECT_EQ(rowsOf(dst), expect);
    // A near-key colour is not the key.
    const Surface near = fromRows({{Key + 1}});
    Surface d2(1, 1);
    transparentBlt(d2, 0, 0, 1, 1, near, 0, 0, 1, 1, Key);
    EXPECT_EQ(d2.pixel(0, 0), Key + 1);
}

TEST(GdiRegion, PixelsNotOfTheKeyColour)
{
    const Surface s = fromRows({
        {Key, 1, 1, Key, 1},
        {Key, 1, 1, Key, 1},
        {Key, Key, Key, Key, Key},
        {1, Key, 1, Key, 1},
    });
    // Colour 1 is almost black and differs from the key, so the region must hold exactly those
    // pixels. The full row of key colour yields no rectangle and separates the two bands.
    const QRegion r = regionWithoutColor(s, Key);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            EXPECT_EQ(r.contains(QPoint(x, y)), s.pixel(x, y) != Key) << x << "," << y;
    EXPECT_FALSE(r.contains(QPoint(5, 0)));
    // Equal rows share a band: two rectangles for the top rows, three below.
    EXPECT_EQ(r.rectCount(), 5);
    EXPECT_TRUE(regionWithoutColor(Surface(3, 3, Key), Key).isEmpty());
    EXPECT_EQ(regionWithoutColor(Surface(3, 2, White), Key), QRegion(0, 0, 3, 2));

    // A large picture builds quickly and exactly.
    Surface big(2000, 1500, White);
    DC dc(&big);
    dc.setBrush({BS_SOLID, Key});
    dc.setPenColor(Key);
    // Brush and pen both have the key colour, so the ellipse is a hole in the region with curved
    // edges and many different rows. (100, 101) lies inside the ellipse's box but outside its
    // curve, so it still belongs to the region.
    dc.Ellipse(100, 100, 1900, 1400);
    const QRegion br = regionWithoutColor(big, Key);
    EXPECT_TRUE(br.contains(QPoint(0, 0)));
    EXPECT_FALSE(br.contains(QPoint(1000, 750)));
    EXPECT_TRUE(br.contains(QPoint(100, 101)));
}
