// Effects and FFT: measured on decoding channels, where no output timing is involved.

#include "fixtures.h"

#include "audio/dsp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orv::audio;
using namespace audiotest;

namespace {

// Measures the FFT, the equaliser and the reverb on signals whose right result can be worked out.
// The fixture writes a stereo sine, with silence after it where a test needs room for a tail, and
// opens it as a float decode channel. Tests attach effects by handle, set their parameters, pull
// the audio and compare levels. Ranges for leftChannel are frame numbers, not bytes: it takes
// every second float and stops early where the data ends.
std::vector<float> leftChannel(const std::vector<char>& bytes, std::size_t from, std::size_t to)
{
    const float* f = reinterpret_cast<const float*>(bytes.data());
    std::vector<float> v;
    for (std::size_t i = from; i < to && i * 8 < bytes.size(); ++i)
        v.push_back(f[i * 2]);
    return v;
}

class Effects : public ::testing::Test {
protected:
    // The silence is added to the sounding time: 1.0 and 1.0 seconds give 44100 sounding frames
    // out of 88200. A name used again overwrites the earlier file.
    std::string file(const std::string& name, double hz, double amp, double seconds = 1.0, double tailSilence = 0)
    {
        std::string p = dir.path().toStdString() + "/" + name;
        std::size_t on = std::size_t(seconds * 44100);
        writeWav(p, 44100, 2, on + std::size_t(tailSilence * 44100),
                 [=](std::size_t i, int c) { return i < on ? sine(hz, amp)(i, c) : 0.0; });
        return p;
    }
    Handle open(const std::string& p) { return e->BASS_StreamCreateFile(false, p, 0, 0, StreamDecode | SampleFloat); }
    QTemporaryDir dir;
    std::unique_ptr<AudioEngine> e = nullEngine();
};

TEST(Fft, FullScaleSineOnABinCentreGivesOne)
{
    const std::size_t n = 2048;
    std::vector<float> x(n), out(n / 2);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = float(std::sin(2 * std::numbers::pi * 100.0 * double(i) / n));
    fftMagnitudes(x.data(), n, out.data());
    EXPECT_NEAR(out[100], 1.0, 0.001);
    // Checked away from the peak, which leaves room for some spread into the bins next to 100.
    EXPECT_LT(out[90], 1e-4);
    EXPECT_LT(out[300], 1e-4);
    std::fill(x.begin(), x.end(), 0.0f);
    fftMagnitudes(x.data(), n, out.data());
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST_F(Effects, EqualiserBandGainIsMeasuredAtItsCentre)
{
    struct Case {
        float centre, gain;
    } cases[] = {{80, 15}, {1000, 15}, {919, 0.1f}, {14700, -14.9f}, {3675, -6}};
    for (const auto& c : cases) {
        std::string p = file("eq.wav", c.centre, 0.1);
        Handle h = open(p);
        Handle fx = e->BASS_ChannelSetFX(h, FxParamEq);
        ASSERT_NE(fx, 0u);
        ParamEqParams eq{c.centre, 1.0f, c.gain};
        ASSERT_TRUE(e->BASS_FXSetParameters(fx, eq));
        auto data = decodeAll(*e, h);
        // Only the second half of the second is measured, after the filter has settled.
        double amp = sineAmplitude(leftChannel(data, 22050, 44100), c.centre, 44100);
        // Level in decibels against the input's 0.1. A gain of 15 should give about 0.56, which
        // still lies below full scale.
        EXPECT_NEAR(20 * std::log10(amp / 0.1), c.gain, 0.5) << "band at " << c.centre;
        // Freed before the next round writes eq.wav again.
        e->BASS_StreamFree(h);
    }
}

TEST_F(Effects, EqualiserChangesApplyLiveAndRemovalRestoresTheSignal)
{
    Handle h = open(file("live.wav", 1000, 0.1, 2.0));
    Handle fx = e->BASS_ChannelSetFX(h, FxParamEq);
    ASSERT_TRUE(e->BASS_FXSetParameters(fx, ParamEqParams{1000, 1, 0}));
    // One second of stereo float, half of the two-second file.
    std::vector<char> block(44100 * 8);
    ASSERT_EQ(e->BASS_ChannelGetData(h, block.data(), std::uint32_t(block.size())), std::int32_t(block.size()));
    EXPECT_NEAR(sineAmplitude(leftChannel(block, 22050, 44100), 1000, 44100), 0.1, 0.002);
    ParamEqParams p;
    ASSERT_TRUE(e->BASS_FXGetParameters(fx, p));
    p.fGain = 12;
    ASSERT_TRUE(e->BASS_FXSetParameters(fx, p));
    ASSERT_GT(e->BASS_ChannelGetData(h, block.data(), 22050 * 8), 0);
    // The second read overwrites the first, so the half second in which the new gain settles is
    // not measured. 12 dB should raise 0.1 to about 0.4.
    ASSERT_GT(e->BASS_ChannelGetData(h, block.data(), 22050 * 8), 0);
    EXPECT_NEAR(20 * std::log10(sineAmplitude(leftChannel(block, 0, 22050), 1000, 44100) / 0.1), 12, 0.5);
    ASSERT_TRUE(e->BASS_ChannelRemoveFX(h, fx));
    // Removing the effect ends its handle too.
    EXPECT_FALSE(e->BASS_FXGetParameters(fx, p));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
}

TEST_F(Effects, ReverbWithMixAtMinus96LeavesTheSignalDry)
{
    std::string p = file("dry.wav", 700, 0.5, 0.5, 0.3);
    Handle plain = open(p), wet = open(p);
    Handle fx = e->BASS_ChannelSetFX(wet, FxReverb);
    ReverbParams r;
    ASSERT_TRUE(e->BASS_FXGetParameters(fx, r));
    EXPECT_FLOAT_EQ(r.fHighFreqRTRatio, 0.001f);
    r.fInGain = 0;
    r.fReverbMix = -96;
    r.fReverbTime = 2000;
    // The long reverb time stays set, so only the mix of -96 keeps the reverb out of the output.
    ASSERT_TRUE(e->BASS_FXSetParameters(fx, r));
    auto a = decodeAll(*e, plain), b = decodeAll(*e, wet);
    ASSERT_EQ(a.size(), b.size());
    const float *x = reinterpret_cast<const float*>(a.data()), *y = reinterpret_cast<const float*>(b.data());
    float worst = 0;
    // Counts floats, so both channels are compared.
    for (std::size_t i = 0; i < a.size() / 4; ++i)
        worst = std::max(worst, std::abs(x[i] - y[i]));
    EXPECT_LT(worst, 1e-3f);
}

TEST_F(Effects, ReverbLeavesATailAfterTheSoundEnds)
{
    std::string p = file("tail.wav", 700, 0.5, 0.3, 0.5);
    Handle h = open(p);
    Handle fx = e->BASS_ChannelSetFX(h, FxReverb);
    ASSERT_TRUE(e->BASS_FXSetParameters(fx, ReverbParams{0, -4.8f, 2000, 0.001f}));
    auto data = decodeAll(*e, h);
    // The tone stops at 0.3 s, so this window holds only written silence; anything heard in it
    // comes from the reverb.
    auto tail = leftChannel(data, std::size_t(0.35 * 44100), std::size_t(0.6 * 44100));
    double energy = 0;
    for (float v : tail)
        energy += v * v;
    EXPECT_GT(std::sqrt(energy / double(tail.size())), 1e-3);
}

TEST_F(Effects, OutOfRangeParametersAreClampedAndNeverUnstable)
{
    std::string p = file("wild.wav", 1000, 0.5, 1.0, 1.0);
    Handle h = open(p);
    Handle eq = e->BASS_ChannelSetFX(h, FxParamEq);
    Handle rv = e->BASS_ChannelSetFX(h, FxReverb);
    // Each of these values lies outside its range. Setting them still succeeds, and reading back
    // gives the clamped values.
    ASSERT_TRUE(e->BASS_FXSetParameters(eq, ParamEqParams{90000, 0, 300}));
    ASSERT_TRUE(e->BASS_FXSetParameters(rv, ReverbParams{40, -960, 1e9f, 7}));
    ParamEqParams ep;
    ReverbParams rp;
    ASSERT_TRUE(e->BASS_FXGetParameters(eq, ep));
    ASSERT_TRUE(e->BASS_FXGetParameters(rv, rp));
    EXPECT_LE(ep.fCenter, 16000);
    EXPECT_EQ(ep.fBandwidth, 1);
    EXPECT_EQ(ep.fGain, 15);
    EXPECT_EQ(rp.fInGain, 0);
    EXPECT_EQ(rp.fReverbMix, -96);
    EXPECT_EQ(rp.fReverbTime, 3000);
    EXPECT_LT(rp.fHighFreqRTRatio, 1);
    // Asking an equaliser for reverb parameters is a type error.
    EXPECT_FALSE(e->BASS_FXGetParameters(eq, rp));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::illegalType);
    EXPECT_EQ(e->BASS_ChannelSetFX(h, 99), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::illegalType);

    // Now the longest time and the least damping the reverb takes, where a feedback loop is
    // closest to growing.
    ASSERT_TRUE(e->BASS_FXSetParameters(rv, ReverbParams{0, 0, 3000, 0.999f}));
    // A centre that is not a number passes through ordinary comparisons unnoticed, so the samples
    // themselves are checked below.
    ASSERT_TRUE(e->BASS_FXSetParameters(eq, ParamEqParams{std::nanf(""), 36, 15}));
    auto data = decodeAll(*e, h);
    const float* f = reinterpret_cast<const float*>(data.data());
    float peak = 0;
    for (std::size_t i = 0; i < data.size() / 4; ++i) {
        ASSERT_TRUE(std::isfinite(f[i]));
        peak = std::max(peak, std::abs(f[i]));
    }
    // The 0.5 sine raised by 15 dB reaches about 2.8, so 20 leaves room for the reverb but not for
    // a runaway.
    EXPECT_LT(peak, 20.0f);
    // The last tenth of a second has decayed rather than grown.
    float late = 0;
    // 8820 floats are 4410 stereo frames, well inside the second of silence that ends the file.
    for (std::size_t i = data.size() / 4 - 8820; i < data.size() / 4; ++i)
        late = std::max(late, std::abs(f[i]));
    EXPECT_LT(late, peak);
}

}  // namespace
