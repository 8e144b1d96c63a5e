// Exact pixels of the push button's drawing.
#include "gdi_pixels.h"
#include "xpbs_paint.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include <cctype>
#include <string>

using namespace orv;
using namespace orv::ctl;

namespace {

// Shading this colour by 48 passes 255 in all three channels, so the XP face starts from pure
// white. That is why many expected values below are written as shades of white.
constexpr OleColor kBack = RGB(236, 233, 216);

// Magenta is not among the colours the tests expect, so a pixel the drawing failed to cover shows
// up as a mismatch.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    return img;
}

// The caption is cleared so that no text can fall on a sampled pixel.
ButtonLook xpLook()
{
    ButtonLook l;
    l.style = 3;
    l.backColor = kBack;
    l.caption.clear();
    return l;
}

::testing::AssertionResult pixelIs(const QImage& img, int x, int y, OleColor want)
{
    // Returning an AssertionResult lets EXPECT_TRUE print both colours on failure, and the same
    // helper serves EXPECT_FALSE.
    const OleColor got = GetPixel(img, x, y);
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is RGB(" << redOf(got) << ","
                                         << greenOf(got) << "," << blueOf(got) << "), want RGB(" << redOf(want)
                                         << "," << greenOf(want) << "," << blueOf(want) << ")";
}

} // namespace

TEST(XpBsColours, ShadeAndResolve)
{
    EXPECT_EQ(ShadeColor(RGB(100, 100, 192), 48), RGB(148, 148, 240));
    EXPECT_EQ(ShadeColor(RGB(100, 100, 192), -32), RGB(68, 68, 160));
    // Blue moves by (B*k)\192, truncated toward zero for negative steps too.
    EXPECT_EQ(ShadeColor(RGB(255, 255, 255), -1), RGB(254, 254, 254));
    EXPECT_EQ(ShadeColor(RGB(10, 10, 10), -40), RGB(0, 0, 8));
    // 236 + 48, 233 + 48 and 216 + 54 all exceed 255 and are cut there.
    EXPECT_EQ(ShadeColor(kBack, 48), RGB(255, 255, 255));
    EXPECT_EQ(ResolveColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    // With the high bit set, the low part is a system colour index, here &H15, the dark 3-D
    // shadow.
    EXPECT_EQ(ResolveColor(0x80000015u), RGB(64, 64, 64));
    // Any value above &HFFFFFF names a system colour, even without the high bit.
    EXPECT_EQ(ResolveColor(0x01000010u), RGB(128, 128, 128));
    // An index with no system colour behind it resolves to black.
    EXPECT_EQ(ResolveColor(0x80001234u), RGB(0, 0, 0));
}

TEST(XpBsPrimitives, LinesLeaveOutTheirEndAndBoxesTheirRightAndBottom)
{
    QImage img = canvas(6, 6);
    // Painted from x = 1 up to but not including x = 4, as GDI lines are.
    DrawLine(img, 1, 2, 4, 2, RGB(1, 1, 1));
    EXPECT_TRUE(pixelIs(img, 1, 2, RGB(1, 1, 1)));
    EXPECT_TRUE(pixelIs(img, 3, 2, RGB(1, 1, 1)));
    EXPECT_FALSE(pixelIs(img, 4, 2, RGB(1, 1, 1)));
    img = canvas(6, 6);
    // The far corner (4,5) is left out, so the box is 3 wide and 4 high. Its outline has 2 * 3 + 2
    // * 4 - 4 = 10 pixels, and the final false leaves the inside alone.
    DrawBox(img, 1, 1, 4, 5, RGB(9, 9, 9), false);
    int framed = 0;
    // Counting over the whole image also catches a stray pixel outside the box.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            framed += GetPixel(img, x, y) == RGB(9, 9, 9);
    EXPECT_EQ(framed, 10); // columns 1 and 3, rows 1 and 4
    EXPECT_TRUE(pixelIs(img, 3, 4, RGB(9, 9, 9)));
    EXPECT_FALSE(pixelIs(img, 2, 2, RGB(9, 9, 9)));
}

// The face's gradient shade per row, in single precision, halves to even.
TEST(XpBsFace, GradientRowsRoundHalfToEven)
{
    // 20 pixels: k = 1.25; row 2 is -2.5 -> -2, row 6 is -7.5 -> -8.
    EXPECT_EQ(FaceRowShade(20, 2, false), -2);
    EXPECT_EQ(FaceRowShade(20, 6, false), -8);
    // Rounding halves away from zero would give -13 here and -3 for row 2; -8 for row 6 is the
    // same under both rules.
    EXPECT_EQ(FaceRowShade(20, 10, false), -12); // -12.5 -> -12
    // At a height of 25 the factor is exactly 1, so the shade is simply minus the row number.
    EXPECT_EQ(FaceRowShade(25, 1, false), -1);
    EXPECT_EQ(FaceRowShade(25, 25, false), -25);
    EXPECT_EQ(FaceRowShade(25, 13, true), -8); // 0.6 * 13 = 7.8
    // The visible row 6 of a 20-pixel face carries the -8 shade.
    QImage img = canvas(40, 20);
    DrawXPFace(img, xpLook(), false, false);
    EXPECT_TRUE(pixelIs(img, 10, 6, ShadeColor(RGB(255, 255, 255), -8)));
    EXPECT_TRUE(pixelIs(img, 10, 6, RGB(247, 247, 245)));
}

// One sampled pixel of the XP face with the state it is drawn in. The text doubles as the test
// name, so two rows must still differ once their spaces have become underscores.
struct FacePixel {
    const char* what;
    bool pressed, ring, focus, enabled;
    int x, y; // negative: from the right / bottom edge (-1 is the last)
    OleColor want;
};

class XpFacePixels : public ::testing::TestWithParam<FacePixel> {};

TEST_P(XpFacePixels, WorkedColoursSitWhereTheyBelong)
{
    const FacePixel& p = GetParam();
    // The height of 25 makes the gradient factor 1, so face row 12 is white shaded by -12 and row
    // 20 by -20.
    const int w = 60, h = 25;
    QImage img = canvas(w, h);
    ButtonLook l = xpLook();
    l.hasFocus = p.focus;
    l.enabled = p.enabled;
    DrawXPFace(img, l, p.pressed, p.ring);
    // For x = -2 and a width of 60 this gives column 58; zero and above count from the left or
    // top.
    const int x = p.x < 0 ? w + p.x : p.x, y = p.y < 0 ? h + p.y : p.y;
    EXPECT_TRUE(pixelIs(img, x, y, p.want)) << p.what;
}

// Ring lines are shades of the ring's frame colour. Hover (225,153,71) shaded by 90 gives the top
// (255,243,104), and by -40 the bottom (185,113,57); focus (140,170,230) uses 65 and -33. Hover
// wins over focus, while a pressed or disabled face shows neither ring. The pressed face starts
// from white shaded by -32, (223,223,213), and row 12 of it is darker by 8. The disabled fill,
// corners and frame are white shaded by -24, -72 and -84.
INSTANTIATE_TEST_SUITE_P(
    Back236, XpFacePixels,
    ::testing::Values(
        FacePixel{"face row 12", false, false, false, true, 10, 12, RGB(243, 243, 240)},
        FacePixel{"face row 20", false, false, false, true, 10, 20, ShadeColor(RGB(255, 255, 255), -20)},
        FacePixel{"outline left", false, false, false, true, 0, 12, RGB(64, 64, 64)},
        FacePixel{"outline bottom", false, false, false, true, 30, -1, RGB(64, 64, 64)},
        FacePixel{"rounded corner", false, false, false, true, 1, 1, RGB(64, 64, 64)},
        FacePixel{"rounded corner br", false, false, false, true, -2, -2, RGB(64, 64, 64)},
        FacePixel{"bevel bottom", false, false, false, true, 5, -2, RGB(207, 207, 192)},
        FacePixel{"bevel right", false, false, false, true, -2, 10, ShadeColor(RGB(255, 255, 255), -36)},
        FacePixel{"bevel second left", false, false, false, true, 2, 10, ShadeColor(RGB(255, 255, 255), -10)},
        FacePixel{"hover top", false, true, false, true, 10, 1, RGB(255, 243, 104)},
        FacePixel{"hover bottom", false, true, false, true, 10, -2, RGB(185, 113, 57)},
        FacePixel{"hover frame", false, true, false, true, 1, 10, RGB(225, 153, 71)},
        FacePixel{"hover second top", false, true, false, true, 10, 2, RGB(255, 188, 83)},
        FacePixel{"focus top", false, false, true, true, 10, 1, RGB(205, 235, 255)},
        FacePixel{"focus bottom", false, false, true, true, 10, -2, RGB(107, 137, 191)},
        FacePixel{"focus frame", false, false, true, true, 1, 10, RGB(140, 170, 230)},
        FacePixel{"hover over focus", false, true, true, true, 10, 1, RGB(255, 243, 104)},
        FacePixel{"pressed row 12", true, false, false, true, 10, 12, RGB(215, 215, 205)},
        FacePixel{"pressed top", true, false, false, true, 10, 1, RGB(191, 191, 178)},
        FacePixel{"pressed second right", true, false, false, true, -3, 10, RGB(223, 223, 213)},
        FacePixel{"pressed has no ring", true, true, true, true, 10, -2, ShadeColor(RGB(223, 223, 213), 16)},
        FacePixel{"disabled fill", false, true, true, false, 10, 12, RGB(231, 231, 224)},
        FacePixel{"disabled frame", false, false, false, false, 0, 12, RGB(171, 171, 144)},
        FacePixel{"disabled ringless top", false, true, true, false, 10, 1, RGB(231, 231, 224)},
        FacePixel{"disabled corner", false, false, false, false, 1, 1, RGB(183, 183, 160)},
        FacePixel{"disabled corner bl", false, false, false, false, 1, -2, RGB(183, 183, 160)}),
    [](const ::testing::TestParamInfo<FacePixel>& info) {
        // Test names may hold only letters, digits and underscores, so everything else in the
        // description is replaced.
        std::string n = info.param.what;
        // The cast matters because isalnum is undefined for a negative char.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(XpBsFace, ColoursFromPropertiesWhenDefaultsAreOff)
{
    QImage img = canvas(60, 25);
    ButtonLook l = xpLook();
    // The ring colours now come from the look's colour properties, left here at their defaults, in
    // place of the built-in orange and blue.
    l.xpDefaultColors = false;
    l.hasFocus = true;
    DrawXPFace(img, l, false, true);
    // Hover ring from &H80000016 (3-D light), shaded lines from it resolved.
    const OleColor light = ResolveColor(0x80000016u);
    EXPECT_TRUE(pixelIs(img, 1, 10, light));
    // The same step of 90 as in the built-in hover ring, applied to the property colour.
    EXPECT_TRUE(pixelIs(img, 10, 1, ShadeColor(light, 90)));
    img = canvas(60, 25);
    // Without the hover ring the focus ring shows, since hasFocus is still set.
    DrawXPFace(img, l, false, false);
    const OleColor hi = ResolveColor(0x80000014u);
    EXPECT_TRUE(pixelIs(img, 1, 10, hi));
    // Row 23 is the second from the bottom, where the focus ring's lower line is darker by 33, as
    // with the built-in colours.
    EXPECT_TRUE(pixelIs(img, 10, -2 + 25, ShadeColor(hi, -33)));
}

TEST(XpBsRegion, LeavesOutExactlyTheTwelveCornerPixels)
{
    // An ordinary button and a 10 by 10 one, where the cut corners lie close together but must not
    // merge.
    for (auto [w, h] : {std::pair{75, 25}, std::pair{10, 10}}) {
        const QRegion r = MakeXPRegion(w, h);
        QList<QPoint> missing;
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h && !r.contains(QPoint(x, y)))
                    missing << QPoint(x, y);
        const QList<QPoint> want{{0, 0},         {1, 0},         {0, 1},         {w - 2, 0},
                                 {w - 1, 0},     {w - 1, 1},     {0, h - 1},     {1, h - 1},
                                 {0, h - 2},     {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
        // Twelve missing points that include all twelve wanted ones make the two sets equal, so no
        // other inner pixel can be absent.
        EXPECT_EQ(missing.size(), 12);
        for (const QPoint& p : want)
            EXPECT_TRUE(missing.contains(p)) << p.x() << "," << p.y();
        EXPECT_FALSE(r.contains(QPoint(w, 5)));
        // Cutting the corners must not shrink the extent: the outer rows and columns keep their
        // middle parts.
        EXPECT_EQ(r.boundingRect(), QRect(0, 0, w, h));
    }
}

// Pairs are consumed from the left as literal ampersands. In "&&&x" the first two form a pair and
// the third marks x; in "a&&&" the third has nothing after it, so there is no key. Keys come back
// in lower case, and a null QChar means none.
TEST(XpBsAccessKey, TakenFromTheFirstSingleAmpersand)
{
    struct Case {
        const char* caption;
        QChar key;
    } cases[] = {
        {"&OK", QChar('o')},       {"Save && &Exit", QChar('e')}, {"A && B", QChar()},
        {"Exit&", QChar()},        {"&", QChar()},                {"K", QChar()},
        {"Se&lect", QChar('l')},   {"&&&x", QChar('x')},          {"a&&&", QChar()},
        {"&&b&&", QChar()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessKeyOf(QString::fromUtf8(c.caption)), c.key) << c.caption;
}

namespace {
// Smallest rectangle holding all pixels that differ from the background, or an empty one if there
// are none. It assumes one flat background colour, and a border counts as ink too.
QRect inkBox(const QImage& img, OleColor background)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (GetPixel(img, x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A plain grey button with black text. The tests compare positions with each other, not with fixed
// glyph pixels, so they do not hang on the exact shapes of the font.
ButtonLook flatLook(long style)
{
    ButtonLook l;
    l.style = style;
    l.backColor = RGB(200, 200, 200);
    l.foreColor = RGB(0, 0, 0);
    l.caption = QStringLiteral("Go");
    l.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    return l;
}
} // namespace

TEST(XpBsCaption, PressedCaptionMovesExceptInStyleTwo)
{
    for (long style : {4L, 2L}) {
        ButtonLook l = flatLook(style);
        ButtonRects rects;
        QImage a = canvas(60, 30), b = canvas(60, 30);
        OleColor back = l.backColor;
        PaintButton(a, l, rects, back);
        // Each image's own background is sampled, since pressing may change the fill. The point
        // (1,1) lies clear of the centred caption.
        const OleColor bgA = GetPixel(a, 1, 1);
        l.pressed = true;
        // PaintButton can write the fill it used back into this variable, so it is reset before
        // the next paint.
        back = l.backColor;
        PaintButton(b, l, rects, back);
        const OleColor bgB = GetPixel(b, 1, 1);
        const QRect inkA = inkBox(a, bgA), inkB = inkBox(b, bgB);
        ASSERT_FALSE(inkA.isEmpty());
        // The whole caption box moves one pixel right and down, unchanged in size.
        if (style == 4)
            EXPECT_EQ(inkB, inkA.translated(1, 1));
        else
            EXPECT_EQ(inkB.topLeft(), inkA.topLeft()); // inside its border
    }
}

// A disabled caption is drawn from a white and a grey copy and without the fore colour. Style 4
// has no border, so the white and grey found by the scan belong to the text.
TEST(XpBsCaption, DisabledCaptionIsEmbossed)
{
    ButtonLook l = flatLook(4);
    l.enabled = false;
    ButtonRects rects;
    QImage img = canvas(60, 30);
    OleColor back = l.backColor;
    PaintButton(img, l, rects, back);
    bool highlight = false, shadow = false, fore = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const OleColor c = GetPixel(img, x, y);
            highlight |= c == RGB(255, 255, 255);
            shadow |= c == RGB(128, 128, 128);
            fore |= c == RGB(0, 0, 0);
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(fore);
}

TEST(XpBsPicture, HoveredStyleTwoLiftsThePictureOverItsShadow)
{
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ButtonLook l = flatLook(2);
    l.caption.clear();
    l.picture = ButtonPicture::bitmap(red);
    // The drawn size equals the original size, so the picture is not scaled and its edges can be
    // checked to the pixel.
    l.pictureWidth = l.pictureHeight = 16;
    l.originalPicSizeW = l.originalPicSizeH = 16;
    l.hovering = true;
    ButtonRects rects;
    QImage img = canvas(40, 40);
    OleColor back = l.backColor;
    PaintButton(img, l, rects, back);
    // Centred in the content rectangle (4,4)-(36,36): top left (12,12).
    EXPECT_EQ(rects.picture, QRect(12, 12, 16, 16));
    // The picture is drawn 3 pixels up and left of its layout rectangle and covers 9 to 24. The
    // shadow stays at 12 to 27, so 25 to 27 show the shadow alone.
    EXPECT_TRUE(pixelIs(img, 9, 9, RGB(255, 0, 0)));
    EXPECT_TRUE(pixelIs(img, 24, 24, RGB(255, 0, 0)));
    EXPECT_FALSE(pixelIs(img, 25, 25, RGB(255, 0, 0)));
    EXPECT_TRUE(pixelIs(img, 27, 27, RGB(146, 146, 146)));
    // Not hovered: in place, no shadow; pressed in style 0: one pixel down.
    l.hovering = false;
    img = canvas(40, 40);
    // The hovered paint may have left its own fill colour here.
    back = l.backColor;
    PaintButton(img, l, rects, back);
    EXPECT_TRUE(pixelIs(img, 12, 12, RGB(255, 0, 0)));
    EXPECT_FALSE(pixelIs(img, 11, 11, RGB(255, 0, 0)));
    l.style = 0;
    l.pressed = true;
    img = canvas(40, 40);
    back = l.backColor;
    PaintButton(img, l, rects, back);
    EXPECT_FALSE(pixelIs(img, 12, 12, RGB(255, 0, 0)));
    // Moved by one pixel, the picture covers 13 to 28, so it now reaches 28 and no longer covers
    // 12.
    EXPECT_TRUE(pixelIs(img, 28, 28, RGB(255, 0, 0)));
}

TEST(XpBsPicture, MaskColourIsTransparentAndPositionsFollowTheTable)
{
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    pic.setPixel(0, 0, qRgb(0, 0, 0)); // the mask colour: black
    ButtonLook l = flatLook(4);
    l.picture = ButtonPicture::bitmap(pic);
    l.pictureWidth = l.pictureHeight = 8;
    l.originalPicSizeW = l.originalPicSizeH = 8;
    ButtonRects rects;
    // Position 0 puts the picture above the caption, 1 to its left, 2 to its right and 3 below it,
    // each with a gap of 4 pixels.
    for (long pos : {0L, 1L, 2L, 3L}) {
        l.picturePosition = pos;
        QImage img = canvas(80, 60);
        OleColor back = l.backColor;
        PaintButton(img, l, rects, back);
        const QRect p = rects.picture, c = rects.caption;
        EXPECT_EQ(p.size(), QSize(8, 8));
        // The masked corner lets the button's back colour through, while its neighbour keeps the
        // picture's blue.
        EXPECT_TRUE(pixelIs(img, p.left(), p.top(), RGB(200, 200, 200))) << pos;
        EXPECT_TRUE(pixelIs(img, p.left() + 1, p.top(), RGB(0, 0, 255))) << pos;
        switch (pos) {
        case 0: EXPECT_EQ(c.top(), p.top() + 8 + 4); break;
        case 1: EXPECT_EQ(c.left(), p.left() + 8 + 4); break;
        case 2: EXPECT_EQ(p.left(), c.left() + c.width() + 4); break;
        case 3: EXPECT_EQ(p.top(), c.top() + c.height() + 4); break;
        }
    }
}

TEST(XpBsBorders, OlderStylesDrawTheirEdges)
{
    struct Case {
        long style;
        bool hovering, pressed, focus;
        OleColor topLeft, bottomRight;
    } cases[] = {
        // Raised: highlight top/left, shadow right/bottom.
        {0, false, false, false, RGB(255, 255, 255), RGB(128, 128, 128)},
        {1, true, false, false, RGB(255, 255, 255), RGB(128, 128, 128)},
        // Sunken: the other way round.
        {1, true, true, false, RGB(128, 128, 128), RGB(255, 255, 255)},
        // Style 1 idle and style 4: no border.
        {1, false, false, false, RGB(200, 200, 200), RGB(200, 200, 200)},
        {4, true, false, false, RGB(200, 200, 200), RGB(200, 200, 200)},
    };
    // Row 5 is sampled at both outer columns, well away from the corners where the light and dark
    // edges meet.
    for (const Case& c : cases) {
        ButtonLook l = flatLook(c.style);
        l.caption.clear();
        l.hovering = c.hovering;
        l.pressed = c.pressed;
        ButtonRects rects;
        QImage img = canvas(30, 20);
        OleColor back = l.backColor;
        PaintButton(img, l, rects, back);
        EXPECT_TRUE(pixelIs(img, 0, 5, c.topLeft)) << c.style;
        EXPECT_TRUE(pixelIs(img, 29, 5, c.bottomRight)) << c.style;
    }
    // Style 0 with the focus: the default frame's second shadow line.
    ButtonLook l = flatLook(0);
    l.caption.clear();
    l.hasFocus = true;
    ButtonRects rects;
    // The focus rectangle is input here: the caller fills it in and the painting puts the dots on
    // it.
    rects.focus = ltrb(4, 4, 26, 16);
    QImage img = canvas(30, 20);
    OleColor back = l.backColor;
    PaintButton(img, l, rects, back);
    // Column 28 lies one pixel inside the outer edge, so a shadow there belongs to the second
    // line.
    EXPECT_TRUE(pixelIs(img, 28, 5, RGB(128, 128, 128)));
    // ... and its dotted focus rectangle: every other pixel inverted.
    EXPECT_TRUE(pixelIs(img, 4, 4, RGB(55, 55, 55)));
    // (4,4) was inverted from 200 to 255 - 200 = 55, and its neighbour keeps the back colour.
    EXPECT_TRUE(pixelIs(img, 5, 4, RGB(200, 200, 200)));
}

TEST(XpBsBorders, StyleTwoHoverAndPressedColours)
{
    ButtonLook l = flatLook(2);
    l.caption.clear();
    l.hovering = true;
    ButtonRects rects;
    QImage img = canvas(30, 20);
    OleColor back = l.backColor;
    PaintButton(img, l, rects, back);
    // Selection highlight RGB(10,36,106) + (171,154,108), clamped.
    EXPECT_TRUE(pixelIs(img, 10, 10, RGB(181, 190, 214)));
    EXPECT_TRUE(pixelIs(img, 0, 10, RGB(0, 0, 0))); // the fore colour frame
    // The fill colour is handed back through the last argument, so the caller can learn what lies
    // behind the caption.
    EXPECT_EQ(back, RGB(181, 190, 214));
    l.pressed = true;
    // The hover colour from the last paint goes in as the back colour, yet the pressed fill comes
    // out as its own colour and does not build on it.
    PaintButton(img, l, rects, back);
    EXPECT_TRUE(pixelIs(img, 10, 10, RGB(166, 175, 214)));
    l.xpDefaultColors = false;
    l.xpColorPressed = RGB(1, 2, 3);
    PaintButton(img, l, rects, back);
    // With the default colours off, the pressed colour property is used as it stands, without
    // lightening.
    EXPECT_TRUE(pixelIs(img, 10, 10, RGB(1, 2, 3)));
}

TEST(XpBsBorders, GradedBevelTransparentCopyAndDesignMode)
{
    // Graded bevel: frames darker ring by ring outward, top/left lines lighter.
    ButtonLook l = flatLook(0);
    l.caption.clear();
    l.bevel = 2;
    ButtonRects rects;
    QImage img = canvas(30, 20);
    OleColor back = l.backColor;
    PaintButton(img, l, rects, back);
    // Around a back colour of 200 the outermost ring differs by about 24 and the ring two pixels
    // further in by 8: 176 and 192 on the right, 224 and 208 at the top.
    EXPECT_TRUE(pixelIs(img, 29, 10, RGB(176, 176, 177)));
    EXPECT_TRUE(pixelIs(img, 27, 10, RGB(192, 192, 192)));
    EXPECT_TRUE(pixelIs(img, 5, 0, RGB(224, 224, 224)));
    EXPECT_TRUE(pixelIs(img, 0, 5, RGB(224, 224, 224)));
    EXPECT_TRUE(pixelIs(img, 5, 2, RGB(208, 208, 208)));

    // A transparent style-4 button shows the parent's picture under it.
    QImage parent(100, 100, QImage::Format_RGB32);
    // The colour of each pixel spells its own position, so a copy taken from the wrong offset
    // shows at once.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            parent.setPixel(x, y, qRgb(x, y, 7));
    l = flatLook(4);
    l.caption.clear();
    l.transparentBG = true;
    l.parentBackground = parent;
    l.posOnParent = QPoint(10, 20);
    img = canvas(30, 20);
    back = l.backColor;
    PaintButton(img, l, rects, back);
    // Button pixel (5,5) plus the button's place (10,20) is parent pixel (15,25).
    EXPECT_TRUE(pixelIs(img, 5, 5, RGB(15, 25, 7)));
    // Without a parent picture the copy is skipped: the back colour stays.
    l.parentBackground = QImage();
    // The same image is painted again, so the back colour must also cover the earlier copy.
    PaintButton(img, l, rects, back);
    EXPECT_TRUE(pixelIs(img, 5, 5, RGB(200, 200, 200)));

    // While a designer edits the window the XP face shows no ring.
    ButtonLook d = xpLook();
    d.userMode = false;
    d.hovering = true;
    d.pressed = true;
    img = canvas(60, 25);
    back = d.backColor;
    PaintButton(img, d, rects, back);
    // This is the idle colour of row 12. The pressed face would give (215,215,205), so the pressed
    // flag is ignored here as well.
    EXPECT_TRUE(pixelIs(img, 10, 12, RGB(243, 243, 240)));
    // A hover ring would put (255,243,104) on this row.
    EXPECT_TRUE(pixelIs(img, 10, 1, RGB(255, 255, 255)));
}
