// The pixel routines on bare pictures: the colour step's table, the
// effects' worked numbers, progress, key sparing and the turns.

#include "document/main_window_services.h"
#include "operations/pixel_effects.h"
#include "operations/random_source.h"

#include "color/color.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zuvov {
namespace {

using orv::OleColor;
using orv::RGB;

// Checks the pixel routines without a window, on small pictures whose results can be worked out by
// hand. Every effect or colour step gets a work and a target surface that begin equal; the target
// is then compared pixel by pixel, and the recording progress bar shows the range and the values
// reported. Diffusion also draws on a random generator shared between calls, so its repeatable
// results depend on resetting that generator first. The turns and flips need no such pair and
// write from one surface into another.
Surface solid(int w, int h, OleColor c) { return Surface(w, h, c); }

// Work and target of one picture, as the commands hand them over.
struct Pair {
    // The target must start as the same picture, because several effects leave edge pixels
    // unwritten and those have to show the original.
    explicit Pair(const Surface& s) : work(s.image()), target(s.image()) {}
    Surface work, target;
};

// Every pixel's colour differs from its neighbours and encodes its place.
Surface coded(int w, int h)
{
    // Red holds x and green holds y, so places stay distinct as long as both are below 256; the
    // largest picture used is 101 x 57.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(x, y, RGB(x, y, (x * 7 + y * 13) & 255));
    return s;
}

// A repeatable picture with uneven steps between neighbours, its channels wrapping at 256: pixel
// (3, 2) is (17, 15, 23).
Surface photoLike(int w, int h)
{
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(x, y, RGB((x * 5 + y) & 255, (y * 3 + x * x) & 255, (x * y + 17) & 255));
    return s;
}

TEST(ColorStep, TableOfTheMenuItems)
{
    struct Row {
        int mode;
        OleColor in, out;
    };
    // Modes 0 to 2 add 20 to red, green or blue and 3 to 5 subtract it. Sums stop at 255, and a
    // subtraction below zero folds back: 5 - 20 gives 15. When two channels end up high, the low
    // third one goes to 255: mode 1 turns 250, 235, 100 into 250, 255, 255.
    const Row rows[] = {
        {0, RGB(100, 50, 30), RGB(120, 50, 30)},   {3, RGB(100, 50, 30), RGB(80, 50, 30)},
        {2, RGB(10, 20, 245), RGB(10, 20, 255)},   {4, RGB(40, 5, 60), RGB(40, 15, 60)},
        {5, RGB(250, 250, 0), RGB(255, 255, 255)}, {0, RGB(230, 100, 250), RGB(255, 255, 255)},
        {2, RGB(0, 0, 0), RGB(0, 0, 20)},          {5, RGB(0, 0, 0), RGB(0, 0, 20)},
        {1, RGB(250, 235, 100), RGB(250, 255, 255)}, {2, RGB(100, 245, 230), RGB(255, 245, 255)},
    };
    for (const Row& r : rows) {
        Pair p(solid(3, 2, r.in));
        RecordingProgressBar pb;
        ColorStep(p.work, p.target, r.mode, pb);
        EXPECT_EQ(p.target.pixel(1, 1), r.out) << "mode " << r.mode << " in " << std::hex << r.in;
        // The step leaves its result in the work picture as well as in the target.
        EXPECT_EQ(p.work.pixel(2, 0), r.out);
    }
    // White must survive the subtracting modes too: the channel that drops to 235 is lifted again
    // by the two others at 255.
    for (int mode = 0; mode < 6; ++mode) {
        Pair p(solid(2, 2, RGB(255, 255, 255)));
        RecordingProgressBar pb;
        ColorStep(p.work, p.target, mode, pb);
        EXPECT_EQ(p.target.pixel(0, 0), RGB(255, 255, 255)) << mode;
    }
}

TEST(ColorStep, ProgressOfTwoHalves)
{
    Pair p(solid(200, 5, RGB(1, 2, 3)));
    RecordingProgressBar pb;
    pb.value = 0;
    ColorStep(p.work, p.target, 0, pb);
    // Two passes of 199 steps each, 2 * (200 - 1).
    EXPECT_EQ(pb.max, 398);
    ASSERT_FALSE(pb.values.empty());
    EXPECT_EQ(pb.values.back(), 0);
    // Loading ends at 199, stepping at 398, and every value lies in the range.
    const auto at199 = std::find(pb.values.begin(), pb.values.end(), 199.0f);
    ASSERT_NE(at199, pb.values.end());
    // Searching onward from the 199 proves the order, since 398 has to be reported after it.
    EXPECT_NE(std::find(at199, pb.values.end(), 398.0f), pb.values.end());
    for (float v : pb.values)
        EXPECT_LE(v, 398);
    // One pixel wide: an empty range; the bar stays at 0 and the step runs.
    Pair thin(solid(1, 4, RGB(1, 2, 3)));
    RecordingProgressBar pb1;
    pb1.value = 0;
    ColorStep(thin.work, thin.target, 0, pb1);
    EXPECT_EQ(thin.target.pixel(0, 3), RGB(21, 2, 3));
    for (float v : pb1.values)
        EXPECT_EQ(v, 0);
}

TEST(PixelEffects, GreyscaleBrightnessAndEmbossNumbers)
{
    struct Row {
        int effect, level;
        OleColor in, out;
    };
    // The usual luminance weights 0.299, 0.587 and 0.114 give 76.2 and 124.2, cut to 76 and 124.
    // As in the colour step, two high channels win over the sum: 250, 10, 245 becomes white, and
    // brightening 235, 235, 100 gives blue 255 instead of 110. Darkening folds below zero, so 20
    // at level 50 gives 30.
    const Row rows[] = {
        {FiltGreyscaleIndex, 0, RGB(255, 0, 0), RGB(76, 76, 76)},
        {FiltGreyscaleIndex, 0, RGB(200, 100, 50), RGB(124, 124, 124)},
        {FiltGreyscaleIndex, 0, RGB(255, 255, 255), RGB(255, 255, 255)},
        {FiltGreyscaleIndex, 0, RGB(250, 10, 245), RGB(255, 255, 255)},
        {FiltBrighterIndex, 10, RGB(235, 235, 100), RGB(245, 245, 255)},
        {FiltBrighterIndex, 10, RGB(250, 10, 10), RGB(255, 20, 20)},
        {FiltDarkerIndex, 50, RGB(20, 100, 30), RGB(30, 50, 20)},
        {FiltDarkerIndex, 50, RGB(255, 255, 255), RGB(255, 255, 255)},
        {FiltBrighterIndex, 10, RGB(255, 255, 255), RGB(255, 255, 255)},
    };
    for (const Row& r : rows) {
        Pair p(solid(4, 4, r.in));
        RecordingProgressBar pb;
        runEffect(r.effect, p.work, p.target, pb, r.level);
        // Two corners and an inner pixel, because these effects leave no edge untouched.
        for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {1, 2}})
            EXPECT_EQ(p.target.pixel(x, y), r.out) << effectName(r.effect) << " " << std::hex << r.in;
        EXPECT_EQ(pb.max, 6);
        EXPECT_EQ(pb.value, 0);
    }
    // Emboss 100 on a flat area: grey 100 inside; the last column and row
    // take the channel plus 100, at most 220.
    Pair p(solid(5, 4, RGB(50, 200, 0)));
    RecordingProgressBar pb;
    FiltEmboss(p.work, p.target, pb, 100);
    EXPECT_EQ(p.target.pixel(1, 1), RGB(100, 100, 100));
    EXPECT_EQ(p.target.pixel(4, 1), RGB(150, 220, 100));
    // Red 50 + 100 is 150, green 200 + 100 is held at 220, and blue 0 + 100 is 100.
    EXPECT_EQ(p.target.pixel(2, 3), RGB(150, 220, 100));
}

TEST(PixelEffects, SharpenAndBlurNumbers)
{
    // Sharpen 1: 101 under 100 on its upper-left diagonal gives 102, 103
    // gives 104; flat 201 becomes 240, 200 stays; white becomes 240.
    Surface s = solid(3, 3, RGB(100, 100, 201));
    s.setPixel(1, 1, RGB(101, 103, 201));
    s.setPixel(2, 1, RGB(103, 101, 200));
    s.setPixel(1, 2, RGB(255, 255, 255));
    Pair p(s);
    RecordingProgressBar pb;
    FiltSharpen(p.work, p.target, pb, 1);
    // The results match half the difference added and halves rounded to even: 101.5 gives 102 and
    // 104.5 gives 104.
    EXPECT_EQ(p.target.pixel(1, 1), RGB(102, 104, 240));
    EXPECT_EQ(p.target.pixel(2, 1), RGB(104, 102, 200));
    EXPECT_EQ(p.target.pixel(1, 2), RGB(240, 240, 240));
    // These pixels have no upper-left neighbour to compare with.
    EXPECT_EQ(p.target.pixel(0, 0), RGB(100, 100, 201)); // column 0 and row 0 keep theirs
    EXPECT_EQ(p.target.pixel(2, 0), RGB(100, 100, 201));
    EXPECT_EQ(pb.max, 4);

    // Blur 1 of flat white: 230 inside; column 0, row 0 and beyond W - level untouched.
    Pair b(solid(6, 5, RGB(255, 255, 255)));
    FiltBlur(b.work, b.target, pb, 1);
    EXPECT_EQ(b.target.pixel(2, 2), RGB(230, 230, 230));
    EXPECT_EQ(b.target.pixel(0, 2), RGB(255, 255, 255));
    EXPECT_EQ(b.target.pixel(3, 0), RGB(255, 255, 255));
    // Column 5 = W - level reads the zero column.
    EXPECT_EQ(b.target.pixel(5, 2), RGB(153, 153, 153));
    Pair b3(solid(8, 8, RGB(255, 255, 255)));
    FiltBlur(b3.work, b3.target, pb, 3);
    // With level 3 the last column and row written are 8 - 3 = 5, so column 6 and row 6 stay
    // white.
    EXPECT_EQ(b3.target.pixel(6, 2), RGB(255, 255, 255));
    EXPECT_EQ(b3.target.pixel(2, 6), RGB(255, 255, 255));
    EXPECT_EQ(pb.max, 7 + 5);
}

TEST(PixelEffects, OutlineMarksOnlyPackedJumps)
{
    Pair one(solid(6, 6, RGB(10, 200, 30)));
    RecordingProgressBar pb;
    FiltOutline(one.work, one.target, pb, 50);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(one.target.pixel(x, y), RGB(255, 255, 255));
    // Red and green jumps never reach the threshold; a blue jump does.
    for (int level : {50, 250}) {
        Surface s = solid(6, 6, RGB(0, 0, 0));
        for (int y = 0; y < 6; ++y)
            for (int x = 3; x < 6; ++x)
                s.setPixel(x, y, RGB(255, 255, 0));
        Pair p(s);
        FiltOutline(p.work, p.target, pb, level);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(p.target.pixel(x, y), RGB(255, 255, 255)) << level;
    }
    Surface s = solid(6, 6, RGB(0, 0, 0));
    s.setPixel(3, 3, RGB(0, 0, 255));
    Pair p(s);
    FiltOutline(p.work, p.target, pb, 50);
    EXPECT_EQ(p.target.pixel(3, 3), RGB(0, 0, 0));
    // A pixel is compared with neighbours to its left and above, so the blue dot marks itself and
    // the pixels right of and below it, while the one to its left stays white.
    EXPECT_EQ(p.target.pixel(4, 3), RGB(0, 0, 0));
    EXPECT_EQ(p.target.pixel(3, 4), RGB(0, 0, 0));
    EXPECT_EQ(p.target.pixel(2, 3), RGB(255, 255, 255));
    EXPECT_EQ(pb.max, 5);
}

TEST(PixelEffects, PixelateBlocksTakeTheirSecondDiagonalPixel)
{
    const Surface src = coded(25, 25);
    Pair p(src);
    RecordingProgressBar pb;
    FiltPixelate(p.work, p.target, pb, 10);
    EXPECT_EQ(pb.max, 35);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            // The nested choice amounts to x / 10 * 10, the start of the block: 0 to 9 give 0, 10
            // to 19 give 10, 20 to 24 give 20. Pixel (14, 7) therefore takes its colour from (11,
            // 1).
            const int bx = x <= 10 ? (x == 10 ? 10 : 0) : (x <= 20 ? (x == 20 ? 20 : 10) : 20);
            const int by = y <= 10 ? (y == 10 ? 10 : 0) : (y <= 20 ? (y == 20 ? 20 : 10) : 20);
            ASSERT_EQ(p.target.pixel(x, y), src.pixel(bx + 1, by + 1)) << x << "," << y;
        }
    // The work picture keeps its copy.
    EXPECT_EQ(p.work.pixel(5, 5), src.pixel(5, 5));
    // A width that is a multiple of the level: the last block begins on the
    // last pixel and takes the nearest pixel inside; level 1 ends too.
    const Surface src20 = coded(20, 20);
    Pair q(src20);
    FiltPixelate(q.work, q.target, pb, 10);
    // The second diagonal pixel of a block starting at 19 would be (20, 20), outside the picture,
    // so (19, 19) is used.
    EXPECT_EQ(q.target.pixel(19, 19), src20.pixel(19, 19));
    Pair r(src20);
    FiltPixelate(r.work, r.target, pb, 1);
    // Blocks of one pixel still take the next diagonal pixel, so the picture shifts by one instead
    // of staying as it was.
    EXPECT_EQ(r.target.pixel(3, 4), src20.pixel(4, 5));
    EXPECT_EQ(pb.value, 0);
}

TEST(PixelEffects, InvertTwiceAndDiffuseRepeatable)
{
    const Surface src = photoLike(37, 23);
    Pair p(src);
    FiltInvert(p.work, p.target);
    EXPECT_EQ(p.target.pixel(5, 6), src.pixel(5, 6) ^ 0xFFFFFFu);
    // This restores the source only if the first inversion is carried into the second call, so the
    // same pair is used without being refilled.
    FiltInvert(p.work, p.target);
    EXPECT_EQ(p.target.image(), src.image());

    auto diffuse = [&] {
        // A fresh pair for each run, so that nothing but the state of the random generator can
        // make two runs differ.
        Pair d(src);
        RecordingProgressBar pb;
        FiltDiffuse(d.work, d.target, pb, 5);
        EXPECT_EQ(pb.max, 20);
        return d.target.image().copy();
    };
    resetRandom();
    const QImage first = diffuse();
    const QImage second = diffuse(); // the generator moved on
    resetRandom();
    EXPECT_EQ(diffuse(), first);
    // Also shows that the effect does not reset the generator by itself.
    EXPECT_NE(second, first);
    // Column 0, row 0 and the last two columns and rows keep their pixels.
    for (int y = 0; y < 23; ++y) {
        // With a width of 37 the last two columns are 35 and 36.
        EXPECT_EQ(first.pixel(0, y), src.image().pixel(0, y));
        EXPECT_EQ(first.pixel(35, y), src.image().pixel(35, y));
        EXPECT_EQ(first.pixel(36, y), src.image().pixel(36, y));
    }
    // White becomes 200.
    resetRandom();
    Pair w(solid(10, 10, RGB(255, 255, 255)));
    RecordingProgressBar pb;
    FiltDiffuse(w.work, w.target, pb, 3);
    // Any neighbour picked from a flat picture is white too, so this value does not depend on the
    // random numbers.
    EXPECT_EQ(w.target.pixel(3, 3), RGB(200, 200, 200));
}

TEST(PixelEffects, FreeFormScopeSparesKeyPixelsInEveryEffect)
{
    Surface s = photoLike(20, 20);
    for (int i = 0; i < 20; ++i) {
        s.setPixel(i, 0, SelectionKey);
        s.setPixel(0, i, SelectionKey);
        // The diagonal puts key pixels amid ordinary ones, where the effects that read neighbours
        // meet both; the lines at the edges cover the special edge handling.
        s.setPixel(i, i, SelectionKey);
        s.setPixel(19, i, SelectionKey);
    }
    for (int e = 0; e < kEffectCount; ++e) {
        Pair p(s);
        RecordingProgressBar pb;
        // Outline and Pixelate are picked out first, because their indexes would also satisfy the
        // later comparison with FiltBrighterIndex.
        const int level = e == FiltOutlineIndex ? 50 : e == FiltPixelateIndex ? 5 : e >= FiltBrighterIndex ? 10 : 3;
        runEffect(e, p.work, p.target, pb, level, true);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(p.target.pixel(i, i), SelectionKey) << effectName(e) << " " << i;
            ASSERT_EQ(p.target.pixel(19, i), SelectionKey) << effectName(e);
            ASSERT_EQ(p.target.pixel(0, i), SelectionKey) << effectName(e);
        }
        // Without the scope the key is an ordinary colour.
        Pair q(s);
        runEffect(e, q.work, q.target, pb, level, false);
        // The excluded effects may leave the key at (10, 10) even without the scope. Pixelate at
        // level 5 copies (11, 11) and Sharpen compares with (9, 9), and both of those are key
        // pixels on the diagonal.
        if (e != FiltOutlineIndex && e != FiltPixelateIndex && e != FiltDiffuseIndex && e != FiltSharpenIndex)
            EXPECT_NE(q.target.pixel(10, 10), SelectionKey) << effectName(e);
    }
}

TEST(Turns, QuarterTurnsKeepEveryPixel)
{
    // Neither size is square, so a turn that forgets to swap width and height is caught, and the
    // second has odd sides.
    for (auto [w, h] : {std::pair{6, 4}, std::pair{101, 57}}) {
        const Surface src = coded(w, h);
        Surface r90, r270, back;
        RotatePicture(src, r90, 90);
        // The size is asserted first, because the loops below would otherwise read outside the
        // picture.
        ASSERT_EQ(r90.width(), h);
        ASSERT_EQ(r90.height(), w);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
                ASSERT_EQ(r90.pixel(x, y), src.pixel(y, h - 1 - x));
        RotatePicture(src, r270, 270);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
                ASSERT_EQ(r270.pixel(x, y), src.pixel(w - 1 - y, x));
        RotatePicture(r90, back, 270);
        EXPECT_EQ(back.image(), src.image());
        // Flip vertical then horizontal is the half turn, and each flip
        // twice is the picture.
        Surface v, vh, hh;
        // FlipPicture takes its target first, whereas RotatePicture takes its source first. Both
        // parameters are surfaces, so take care not to swap them.
        FlipPicture(v, src, false);
        FlipPicture(vh, v, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(vh.pixel(x, y), src.pixel(w - 1 - x, h - 1 - y));
        // Undoes just the horizontal flip, so the result has to equal v and not the source.
        FlipPicture(hh, vh, true);
        EXPECT_EQ(hh.image(), v.image());
    }
}

} // namespace
} // namespace zuvov
