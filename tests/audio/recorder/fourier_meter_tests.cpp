// The FFT against a plain DFT and the Part's cases; the smoothing, the
// gradient and the meter computations.

#include "recorder/fourier.h"
#include "recorder/meters.h"
#include "recorder/recorder_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

using namespace orv::recorder;

namespace {

// Feeds known signals to the transform and the meter code and checks the results against values
// worked out by hand or by a slow direct sum. errorNumber turns a thrown RecorderError into its
// number, or 0 when nothing is thrown, so refusals compare as plain integers; any other exception
// passes through and fails the test. The Fourier tests write their inputs first and read results
// afterwards, since a read after new input is what runs the transform. The meter tests go from
// single values and colours to trace points, peaks and bar rectangles.
int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecorderError& e) {
        return e.number();
    }
    return 0;
}

TEST(Fourier, SizesIndexesAndTheOneTransformPerBatch)
{
    clsFourier f;
    EXPECT_EQ(errorNumber([&] { f.RealIn(1, 1.0); }), 381) << "no size yet";
    EXPECT_EQ(errorNumber([&] { f.RealOut(1); }), 381);
    // 1, 0 and -4 lie below the smallest accepted size, 2, and 1000 is not a power of two.
    for (int n : {1, 0, -4, 1000})
        EXPECT_EQ(errorNumber([&] { f.setNumberOfSamples(n); }), 380) << n;
    EXPECT_EQ(errorNumber([&] { f.setNumberOfSamples(2); }), 0);
    EXPECT_EQ(errorNumber([&] { f.setNumberOfSamples(1024); }), 0);
    // A refused size must leave the earlier one in force; the accepted write to index 1024 then
    // shows that it did.
    EXPECT_EQ(errorNumber([&] { f.setNumberOfSamples(1000); }), 380);
    EXPECT_EQ(errorNumber([&] { f.RealIn(1024, 0.0); }), 0) << "size 1024 kept";
    // Indexes count from 1, so 0 is refused just like the first one past the end.
    for (int i : {0, 1025})
        EXPECT_EQ(errorNumber([&] { f.RealIn(i, 1.0); }), 381) << i;
    EXPECT_EQ(f.Timing(), 0.0f);

    // Constant 1.0 without the window: result 1 is 512 + 0i, the rest 0.
    for (int i = 1; i <= 1024; ++i)
        f.RealIn(i, 1.0);
    // Real inputs are halved on the way in, so the sum is 1024 * 0.5 = 512.
    EXPECT_DOUBLE_EQ(f.RealOut(1), 512.0);
    EXPECT_DOUBLE_EQ(f.ImagOut(1), 0.0);
    double rest = 0;
    for (int i = 2; i <= 1024; ++i)
        rest = std::max({rest, std::fabs(f.RealOut(i)), std::fabs(f.ImagOut(i)), f.ComplexOut(i)});
    EXPECT_LT(rest, 1e-9);
    EXPECT_EQ(f.transforms(), 1) << "every read of the batch used one transform";
    EXPECT_GE(f.Timing(), 0.0f);

    // The window zeroes both ends: inputs only there give nothing.
    f.setWithTimeWindow(true);
    // New writes start another batch, so the next read transforms again. Without the window the
    // two halved ones would add up to 1.0 at result 1.
    for (int i = 1; i <= 1024; ++i)
        f.RealIn(i, i == 1 || i == 1024 ? 1.0 : 0.0);
    EXPECT_LT(f.ComplexOut(1), 1e-12);
    EXPECT_EQ(f.transforms(), 2);
}

TEST(Fourier, MatchesAPlainDftWithAPositiveExponentAtEverySize)
{
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int n = 2; n <= 4096; n *= 2) {
        clsFourier f;
        f.setNumberOfSamples(n);
        std::vector<std::complex<double>> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i)] = {d(rng), d(rng)};
            f.RealIn(i + 1, x[std::size_t(i)].real() * 2);  // halved on the way in
            f.ImagIn(i + 1, x[std::size_t(i)].imag());
        }
        std::vector<std::complex<double>> ref(static_cast<std::size_t>(n));
        // Rounding error grows with the size of the results, so the allowed error is scaled by the
        // largest one instead of being a fixed number.
        double largest = 0;
        for (int m = 0; m < n; ++m) {
            std::complex<double> s = 0;
            for (int k = 0; k < n; ++k)
                s += x[std::size_t(k)] * std::polar(1.0, 2 * M_PI * double(k) * m / n);
            ref[std::size_t(m)] = s;
            largest = std::max(largest, std::abs(s));
        }
        double worst = 0;
        for (int m = 0; m < n; ++m)
            worst = std::max(worst, std::abs(std::complex<double>(f.RealOut(m + 1), f.ImagOut(m + 1)) -
                                              ref[std::size_t(m)]));
        EXPECT_LT(worst, 1e-9 * largest) << "N = " << n;
    }
    // N = 8: an impulse at input index 2 (k = 1) gives e^(+2 pi i m / 8) / 2,
    // so its bit-reversed position 4 was the right one.
    clsFourier f;
    f.setNumberOfSamples(8);
    for (int i = 1; i <= 8; ++i)
        f.RealIn(i, i == 2 ? 2.0 : 0.0);
    // Result 3 is m = 2: the angle is 2 pi * 2 / 8 = pi / 2, so the value is i. A negative
    // exponent would give -1 here.
    EXPECT_NEAR(f.ImagOut(3), 1.0, 1e-12);
    EXPECT_NEAR(f.RealOut(3), 0.0, 1e-12);
    // Input index 4 (k = 3), at position 6: e^(+2 pi i 3 m / 8) / 2.
    for (int i = 1; i <= 8; ++i)
        f.RealIn(i, i == 4 ? 2.0 : 0.0);
    // With k = 3 and m = 2 the angle is 3 pi / 2, so the value is -i.
    EXPECT_NEAR(f.ImagOut(3), -1.0, 1e-12);
    EXPECT_NEAR(f.RealOut(2), std::cos(3 * M_PI / 4), 1e-12);
    EXPECT_NEAR(f.ImagOut(2), std::sin(3 * M_PI / 4), 1e-12);
}

TEST(Meters, SmoothingAndGradient)
{
    clsSmooth s;
    s.SmoothNew(3);
    EXPECT_EQ(s.SmoothGetMax(), 0.0f) << "nothing stored";
    s.SmoothAdd(5);
    // The mean is taken over the values stored so far, 5 / 1, and not over the three places.
    EXPECT_EQ(s.SmoothGetMax(), 5.0f);
    s.SmoothNew(3);
    for (float v : {3.0f, 6.0f, 9.0f})
        s.SmoothAdd(v);
    EXPECT_EQ(s.SmoothGetMax(), 6.0f);
    // The fourth value pushes out the oldest, 3, which leaves (6 + 9 + 12) / 3 = 9.
    s.SmoothAdd(12);
    EXPECT_EQ(s.SmoothGetMax(), 9.0f);

    // Colours keep red in the low byte, then green, then blue: amber is 225, 168, 34.
    const std::int32_t green = 65280, amber = 2271457, red = 255;
    EXPECT_EQ(GradientColor(1, 0.5f, green, amber, red), amber);
    // A quarter is halfway from green to amber: 112.5, 211.5 and 17. Halves round to the even
    // number, hence 112 and 212.
    EXPECT_EQ(GradientColor(1, 0.25f, green, amber, red), 112 | 212 << 8 | 17 << 16);
    EXPECT_EQ(GradientColor(1, 1.0f, green, amber, red), red);
    // Masking the third byte of this negative number would give a blue of 255, but the split has
    // to give 0.
    EXPECT_EQ(GradientColor(1, 0.0f, -13312, amber, red), 204 << 8) << "-13312 splits into 0, 204, 0";
    EXPECT_EQ(GradientColor(0, 0.7f, green, amber, red), green);
    std::int32_t past = GradientColor(1, 3.0f, green, amber, red);
    for (int k = 0; k < 3; ++k) {
        int c = (past >> (8 * k)) & 255;
        EXPECT_TRUE(c >= 0 && c <= 255);
    }
    // A blue above 255 would carry into the top byte, and a negative colour would leave sign bits
    // there.
    EXPECT_EQ(past >> 24, 0);
}

TEST(Meters, WaveformColumnsAndSpectrumBars)
{
    // 1024 samples on 99 pixels: 96 columns of 10 samples.
    std::vector<std::int16_t> s(1024);
    // The blocks are as long as a column, so each column sees either zeros or full scale and never
    // a mix.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::int16_t((i / 10) % 2 ? 32767 : 0);
    auto pts = clsDraw::amplitudeTrace(s.data(), s.size(), 99, 50);
    // One starting point, 96 columns and two closing points; the indexes below rely on this count.
    ASSERT_EQ(pts.size(), 1u + 96 + 2);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 25);
    EXPECT_EQ(pts[1].y, 25) << "first block of zeros";
    EXPECT_EQ(pts[2].y, 48) << "second block at full scale, below the middle";
    EXPECT_EQ(pts[97].x, 97);
    EXPECT_EQ(pts[98].x, 98);
    // A box wider than the buffer: one sample a column, never past the end.
    auto wide = clsDraw::amplitudeTrace(s.data(), 20, 400, 50);
    EXPECT_LE(wide.size(), 20u + 3);

    clsDraw d;
    std::vector<std::int16_t> few(1000, 20000);
    EXPECT_FALSE(d.updatePeaks(few.data(), few.size()));
    std::vector<std::int16_t> tone(1024);
    // Ten whole cycles fit the 1024 samples, so the tone sits exactly on bin 10.
    for (int i = 0; i < 1024; ++i)
        tone[std::size_t(i)] = std::int16_t(std::lrint(32767 * std::sin(2 * M_PI * 10 * i / 1024)));
    ASSERT_TRUE(d.updatePeaks(tone.data(), tone.size()));
    EXPECT_DOUBLE_EQ(d.peaks()[2], 1.0) << "bins 9 to 12";
    EXPECT_LT(d.peaks()[10], 0.05);
    EXPECT_LT(d.peaks()[21], 0.05);
    // Silence: the bars fall by 0.07 a drawing.
    std::vector<std::int16_t> quiet(1024, 0);
    d.updatePeaks(quiet.data(), quiet.size());
    EXPECT_NEAR(d.peaks()[2], 0.93, 1e-12);
    EXPECT_FALSE(d.updatePeaks(few.data(), few.size()));
    EXPECT_NEAR(d.peaks()[2], 0.93, 1e-12) << "a short buffer leaves the peaks";
    auto rects = d.barRects(60);
    ASSERT_EQ(rects.size(), 22u);
    EXPECT_EQ(rects[2].left, 12);
    EXPECT_EQ(rects[2].right, 15);
    EXPECT_EQ(rects[2].bottom, 58);
    // 60 * 0.93 = 55.8 leaves 4.2, rounded to 4; less 2 that gives a top of 2, just at the limit.
    EXPECT_EQ(rects[2].top, std::max(2, int(std::nearbyint(60 - 60 * 0.93)) - 2));
    // The green part follows the peak: 0.93 * 255 = 237.15, rounded to 237.
    EXPECT_EQ(rects[2].color, 255 | int(std::nearbyint(0.93 * 255)) << 8 | 50 << 16);
}

}  // namespace
