// The biquad filter and the effect chain: the Part's numbers, write rules and
// errors, per-channel stereo, and the filters against sox given the same
// coefficients.

#include "fixtures.h"
#include "recorder/effect_chain.h"
#include "recorder/iir_filter.h"
#include "recorder/recorder_error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

using namespace orv::recorder;

namespace {

// The amplitude is a fraction of full scale and must not exceed 1, or the cast would leave the
// 16-bit range: 0.5 gives values up to about 16383 either way. The fixed seed makes the input
// repeatable, and another seed gives an independent signal.
std::vector<std::int16_t> noise(std::size_t n, double amplitude, unsigned seed = 3)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    std::vector<std::int16_t> v(n);
    for (auto& s : v)
        s = std::int16_t(std::lrint(d(rng) * 32767));
    return v;
}

// Gives 0 when nothing is thrown, so 0 can't serve as an expected error number. The text is
// written only when a RecorderError is caught, and other exceptions pass through.
int errorNumber(const std::function<void()>& f, std::string* text = nullptr)
{
    try {
        f();
    } catch (const RecorderError& e) {
        if (text)
            *text = e.what();
        return e.number();
    }
    return 0;
}

TEST(IIRFilterTest, PassingFilterSplitBuffersAndClipping)
{
    auto in = noise(20000, 0.5);
    IIRFilter flat;
    // At 0 dB the two halves of a peaking design are equal and cancel out, so the output must
    // match sample for sample, with no tolerance.
    flat.CreateBiquadIIR(IIRFilter::Peaking, 0.0f, 1000.0f, 44100.0f, 1.0f);
    auto out = in;
    flat.ProcessSamples_16bit(out.data(), out.size());
    EXPECT_EQ(out, in) << "0 dB peaking passes the signal";

    // Two filters with the same design are needed because each carries its own memory from one
    // call to the next. If that memory were lost at sample 7001, the output after the cut would
    // differ.
    IIRFilter whole, parts;
    for (IIRFilter* f : {&whole, &parts})
        f->CreateBiquadIIR(IIRFilter::LowPass, 0.0f, 2000.0f, 44100.0f, 1.0f);
    auto a = in, b = in;
    whole.ProcessSamples_16bit(a.data(), a.size());
    parts.ProcessSamples_16bit(b.data(), 7001);
    parts.ProcessSamples_16bit(b.data() + 7001, b.size() - 7001);
    EXPECT_EQ(a, b) << "two arrays in turn equal their concatenation";

    // A boost past full scale clips the sample, not the memory; -32768 is taken.
    IIRFilter boost;
    boost.CreateBiquadIIR(IIRFilter::Peaking, 12.0f, 100.0f, 8000.0f, 1.0f);
    // The square wave repeats every 80 samples, which at 8000 Hz is 100 Hz, the centre of the
    // boost. 12 dB is a factor of about 4, so both halves go well past full scale.
    std::vector<std::int16_t> loud(400);
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = i % 80 < 40 ? 30000 : -32768;
    boost.ProcessSamples_16bit(loud.data(), loud.size());
    // The extremes must be exactly the ends of the 16-bit range, which shows that values stop
    // there.
    EXPECT_EQ(*std::max_element(loud.begin(), loud.end()), 32767);
    EXPECT_EQ(*std::min_element(loud.begin(), loud.end()), -32768);

    std::vector<std::uint8_t> bytes(300);
    // 37 has no factor in common with 256, so the first 256 entries already take each byte value
    // once, including both ends.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t((i * 37) % 256);
    auto bytesIn = bytes;
    IIRFilter flat8;
    flat8.CreateBiquadIIR(IIRFilter::Peaking, 0.0f, 500.0f, 8000.0f, 1.0f);
    flat8.ProcessSamples_8bit(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, bytesIn) << "8-bit samples pass a 0 dB peaking filter too";

    IIRFilter off;
    off.CreateBiquadIIR(IIRFilter::LowPass, 0.0f, 100.0f, 44100.0f, 1.0f);
    // A 100 Hz low-pass would change this noise heavily, so an unchanged signal shows that the
    // disabled filter was bypassed.
    off.setEnabled(false);
    auto same = in;
    off.ProcessSamples_16bit(same.data(), same.size());
    EXPECT_EQ(same, in);
}

TEST(IIRFilterTest, DegenerateDesignsAreRefusedAndChangeNothingButTheSettings)
{
    IIRFilter f;
    f.CreateBiquadIIR(IIRFilter::BandPass, 0.0f, 1000.0f, 44100.0f, 1.0f);
    std::vector<std::int16_t> warm = noise(100, 0.5);
    f.ProcessSamples_16bit(warm.data(), warm.size());  // memory now holds something
    std::vector<float> before(f.coefficients(), f.coefficients() + 5);
    // Runs a copy, so the memory of the filter under test isn't moved on by the measurement. The
    // output depends on both the coefficients and the memory, so a change in either shows up as a
    // different result.
    auto probe = [&] {
        IIRFilter copy = f;
        std::vector<std::int16_t> v = {1000, -2000, 3000, 0, 0};
        copy.ProcessSamples_16bit(v.data(), v.size());
        return v;
    };
    auto expected = probe();
    struct Case {
        const char* what;
        int type;
        float freq, rate, bandwidth;
    } cases[] = {
        {"frequency 0", 3, 0.0f, 44100.0f, 1.0f},
        {"rate 0", 3, 1000.0f, 0.0f, 1.0f},
        {"type 7", 7, 1000.0f, 44100.0f, 1.0f},
        {"a0 below 0", 0, 1000.0f, 44100.0f, -40.0f},
    };
    for (const auto& c : cases) {
        // The order inside CreateBiquadIIR matters here: the settings are stored even though error
        // 11 follows, while the coefficients and memory stay those of the last good design. After
        // a refusal, the reported settings therefore don't describe the filter that is running.
        EXPECT_EQ(errorNumber([&] { f.CreateBiquadIIR(c.type, 6.0f, c.freq, c.rate, c.bandwidth); }), 11) << c.what;
        EXPECT_EQ(f.IIRType(), c.type) << "settings are stored: " << c.what;
        EXPECT_EQ(f.Frequency(), c.freq) << c.what;
        EXPECT_EQ(std::vector<float>(f.coefficients(), f.coefficients() + 5), before) << c.what;
        EXPECT_EQ(probe(), expected) << "memory kept: " << c.what;
    }
    // A property write without a rate only stores; bandwidth 0 is no error.
    IIRFilter fresh;
    // With no rate there is nothing to design from, so the write must not throw and the
    // coefficients stay at zero.
    fresh.setFrequency(500.0f);
    EXPECT_EQ(fresh.Frequency(), 500.0f);
    EXPECT_EQ(fresh.coefficients()[0], 0.0f);
    IIRFilter zeroWidth;
    // A width of 0 leaves the 6 dB boost no band to act on, so the signal is expected back
    // unchanged.
    zeroWidth.CreateBiquadIIR(IIRFilter::Peaking, 6.0f, 1000.0f, 44100.0f, 0.0f);
    auto v = noise(500, 0.3), w = v;
    zeroWidth.ProcessSamples_16bit(w.data(), w.size());
    EXPECT_EQ(v, w);
}

// Writes samples as a 16-bit mono WAV file.
void writeMono(const std::string& path, const std::vector<std::int16_t>& s, int rate)
{
    audiotest::writeWav(path, rate, 1, s.size(), [&](std::size_t i, int) { return s[i] / 32768.0; });
}

// Takes everything after the 8-byte head of the data chunk as samples, without reading the
// declared length. The file must contain that chunk and end with it.
std::vector<std::int16_t> readMono(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), {});
    std::size_t at = b.find("data");
    std::vector<std::int16_t> v((b.size() - at - 8) / 2);
    std::memcpy(v.data(), b.data() + at + 8, v.size() * 2);
    return v;
}

// Different lengths start the result at 99999, more than two 16-bit samples can ever differ
// (65535), so a missing or cut file fails at any tolerance used here. The samples are widened to
// int before subtracting.
int maxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    int most = a.size() == b.size() ? 0 : 99999;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(IIRFilterTest, MatchesSoxGivenTheSameCoefficientsAndSoxsEqualizer)
{
    QTemporaryDir dir;
    std::string in = dir.path().toStdString() + "/in.wav", out = dir.path().toStdString() + "/out.wav";
    // Half a second at a quarter of full scale leaves about 12 dB of headroom, in line with the
    // largest boost tried, so the comparison is about filtering and not clipping.
    auto src = noise(44100 / 2, 0.25);
    writeMono(in, src, 44100);
    for (int type = 0; type < 4; ++type) {
        for (float hz : {100.0f, 1000.0f, 10000.0f}) {
            for (float gain : {-12.0f, 12.0f}) {
                // Only the peaking type is run with both gains; the others run once for each
                // frequency.
                if (type != IIRFilter::Peaking && gain < 0)
                    continue;
                IIRFilter f;
                f.CreateBiquadIIR(type, gain, hz, 44100.0f, 1.0f);
                const float* c = f.coefficients();
                char args[6][32];
                // sox takes six numbers, b0 b1 b2 a0 a1 a2. The filter keeps five, already divided
                // by a0, so a 1 goes in fourth place. Nine significant digits are enough to carry
                // a float through text unchanged.
                float k[6] = {c[0], c[1], c[2], 1.0f, c[3], c[4]};
                for (int i = 0; i < 6; ++i)
                    std::snprintf(args[i], sizeof args[i], "%.9g", double(k[i]));
                ASSERT_TRUE(audiotest::run({"sox", "-D", in, out, "biquad", args[0], args[1], args[2], args[3],
                                            args[4], args[5]}));
                auto ours = src;
                f.ProcessSamples_16bit(ours.data(), ours.size());
                EXPECT_LE(maxDifference(ours, readMono(out)), 4) << "type " << type << " at " << hz << " Hz";
            }
        }
    }
    // Each band of the chain against sox given its coefficients, and against
    // sox's own equaliser.
    clsDSP dsp;
    dsp.setSamplerate(44100);
    dsp.setChannels(1);
    dsp.setEffectsUsed(clsDSP::Equalizer);
    for (int band = 0; band < 7; ++band) {
        for (float gain : {-12.0f, 12.0f}) {
            // The gains persist in the chain between rounds, so each round writes all seven: one
            // band gets the gain and the rest go back to 0 dB. The result can then be compared
            // with a single filter.
            for (int b = 0; b < 7; ++b)
                dsp.setEqualizerBandGainDB(b, b == band ? gain : 0.0f);
            auto ours = src;
            dsp.ProcessSamples(ours);
            const float* c = dsp.equalizerFilter(band).coefficients();
            char args[6][32];
            float k[6] = {c[0], c[1], c[2], 1.0f, c[3], c[4]};
            for (int i = 0; i < 6; ++i)
                std::snprintf(args[i], sizeof args[i], "%.9g", double(k[i]));
            ASSERT_TRUE(audiotest::run(
                {"sox", "-D", in, out, "biquad", args[0], args[1], args[2], args[3], args[4], args[5]}));
            EXPECT_LE(maxDifference(ours, readMono(out)), 4) << "band " << band << " gain " << gain;
            char f[32], g[32];
            std::snprintf(f, sizeof f, "%d", dsp.EqualizerBandFrequency(band));
            std::snprintf(g, sizeof g, "%g", double(gain));
            // Here sox works out its own coefficients from a centre in whole Hz and a width
            // rounded to four decimals. The two designs needn't agree to the last digit, hence 16
            // steps of tolerance and not 4.
            ASSERT_TRUE(audiotest::run({"sox", "-D", in, out, "equalizer", f, "1.3034o", g}));
            EXPECT_LE(maxDifference(ours, readMono(out)), 16) << "band " << band << " gain " << gain;
        }
    }
}

TEST(EffectChain, DefaultsWriteRulesAndErrors)
{
    clsDSP d;
    EXPECT_EQ(d.EffectsUsed(), 0);
    EXPECT_EQ(d.EchoLength(), 100);
    EXPECT_FLOAT_EQ(d.EchoAmp(), 0.4f);
    EXPECT_EQ(d.AmplifyDB(), 3);
    EXPECT_EQ(d.EqualizerBands(), 7);
    EXPECT_FLOAT_EQ(d.PhaseShiftFeedback(), 0.5f);
    EXPECT_FLOAT_EQ(d.PhaseShiftSweepRange(), 4.0f);
    EXPECT_FLOAT_EQ(d.PhaseShiftFrequency(), 100.0f);

    struct Case {
        const char* what;
        std::function<void()> write;
        int number;
        const char* text;
    } cases[] = {
        {"rate 0", [&] { d.setSamplerate(0); }, 32000, "invalid samplerate"},
        {"rate 96001", [&] { d.setSamplerate(96001); }, 32000, "invalid samplerate"},
        {"channels 0", [&] { d.setChannels(0); }, 32000, "invalid channels"},
        {"channels 3", [&] { d.setChannels(3); }, 32000, "invalid channels"},
        {"bands 0", [&] { d.setEqualizerBands(0); }, 32000, "Out Of Bounds!"},
        {"bands 11", [&] { d.setEqualizerBands(11); }, 32000, "Out Of Bounds!"},
        {"band 7", [&] { d.setEqualizerBandGainDB(7, 3.0f); }, 9, "Subscript out of range"},
        {"band -1", [&] { d.EqualizerBandFrequency(-1); }, 9, "Subscript out of range"},
    };
    // Written before the refused calls, so that there is a value other than the default for them
    // to disturb.
    d.setEqualizerBandGainDB(2, 4.0f);
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(errorNumber(c.write, &text), c.number) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
    // Neither property has been given a valid value yet, so 0 means "not set", although writing 0
    // is refused.
    EXPECT_EQ(d.samplerate(), 0);
    EXPECT_EQ(d.Channels(), 0);
    EXPECT_EQ(d.EqualizerBands(), 7);
    EXPECT_FLOAT_EQ(d.EqualizerBandGainDB(2), 4.0f) << "refused writes change nothing";

    // Out-of-range effect settings are pulled to the nearest bound and raise no error, unlike the
    // rate, channel and band writes above: 1.5 becomes 0.9, and 0.25 Hz becomes 1 Hz.
    d.setEchoAmp(1.5f);
    EXPECT_FLOAT_EQ(d.EchoAmp(), 0.9f);
    d.setPhaseShiftFrequency(0.25f);
    EXPECT_FLOAT_EQ(d.PhaseShiftFrequency(), 1.0f);

    // Nothing happens until both the rate and the channel count are set.
    std::vector<std::int16_t> s = {1000, 2000};
    d.setEffectsUsed(clsDSP::Amplify);
    d.setSamplerate(44100);
    d.ProcessSamples(s);
    EXPECT_EQ(s, (std::vector<std::int16_t>{1000, 2000}));
    // The echo length needs both values as well. Once the channel count arrives, 100 ms at 44100
    // Hz gives 4410.
    EXPECT_EQ(d.echoSamples(), 0u);
    d.setChannels(1);
    EXPECT_EQ(d.echoSamples(), 4410u);
}

TEST(EffectChain, ThePartsNumbers)
{
    clsDSP d;
    d.setSamplerate(44100);
    d.setChannels(1);
    // The centres rise by a constant ratio from 80 Hz to a third of the sample rate. 14700 / 80 is
    // 183.75, whose sixth root is about 2.384, so the second centre is 190.7, rounded to 191. At
    // 8000 Hz the top is 2666.7, rounded to 2667, while the lowest stays at 80.
    const int centres[] = {80, 191, 455, 1084, 2586, 6165, 14700};
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(d.EqualizerBandFrequency(b), centres[b]) << b;
    EXPECT_NEAR(d.equalizerBandwidth(), 1.3034, 1e-4);
    d.setSamplerate(8000);
    EXPECT_EQ(d.EqualizerBandFrequency(0), 80);
    EXPECT_EQ(d.EqualizerBandFrequency(6), 2667);

    // 3 dB: 30000 clips to 32767, 1000 becomes 1413.
    d.setEffectsUsed(clsDSP::Amplify);
    // 3 dB is a factor of 10^(3/20), about 1.4125. 1000 becomes 1412.5 and a little, so the
    // expected 1413 also shows that results are rounded and not cut off.
    std::vector<std::int16_t> s = {30000, 1000, -1000};
    d.ProcessSamples(s);
    EXPECT_EQ(s, (std::vector<std::int16_t>{32767, 1413, -1413}));

    // No effects, and a phaser of wet 0, dry 1: the signal passes.
    auto in = noise(9000, 0.5);
    d.setSamplerate(44100);
    d.setEffectsUsed(0);
    auto out = in;
    d.ProcessSamples(out);
    EXPECT_EQ(out, in);
    d.setPhaseShiftWet(0.0f);
    d.setPhaseShiftDry(1.0f);
    d.setEffectsUsed(clsDSP::PhaseShift);
    // The buffer still equals the input after the pass without effects, so it can be used again.
    // One step of difference is allowed for rounding in the phaser.
    d.ProcessSamples(out);
    EXPECT_LE(maxDifference(out, in), 1);

    // Mono echo at 100 ms: 4410 samples later at 0.4 of the output, then 0.16.
    clsDSP e;
    e.setSamplerate(44100);
    e.setChannels(1);
    e.setEffectsUsed(clsDSP::Echo);
    EXPECT_EQ(e.echoSamples(), 4410u);
    // Long enough for three echoes, the last at 13230. Each is 0.4 of the one before, since the
    // echo feeds on the output: 4000, 1600, 640. The count of zeros then proves that nothing else
    // was written.
    std::vector<std::int16_t> imp(4410 * 3 + 10, 0);
    imp[0] = 10000;
    e.ProcessSamples(imp);
    EXPECT_EQ(imp[4410], 4000);
    EXPECT_EQ(imp[8820], 1600);
    EXPECT_EQ(imp[13230], 640);
    EXPECT_EQ(std::count(imp.begin(), imp.end(), 0), std::ptrdiff_t(imp.size() - 4));
}

TEST(EffectChain, BlocksInTurnEqualTheirConcatenation)
{
    // Every effect on, mono and stereo, cut at odd places.
    for (std::int16_t chans : {std::int16_t(1), std::int16_t(2)}) {
        // Builds a new chain for each run, because the effects remember earlier samples and a used
        // chain would start from a different state.
        auto chain = [chans] {
            auto c = std::make_unique<clsDSP>();
            c->setSamplerate(32000);
            c->setChannels(chans);
            c->setEffectsUsed(clsDSP::Amplify | clsDSP::Echo | clsDSP::PhaseShift | clsDSP::Equalizer);
            // 7 ms at 32000 Hz is 224 frames, so the blocks below include some shorter than the
            // delay and one far longer.
            c->setEchoLength(7);
            for (int b = 0; b < 7; ++b)
                c->setEqualizerBandGainDB(b, float(b * 2 - 6));
            return c;
        };
        auto in = noise(30000, 0.2);
        auto whole = in, parts = in;
        chain()->ProcessSamples(whole);
        auto cut = chain();
        std::size_t at = 0;
        // The cuts fall after 3, 1003, 1005 and 16005 values, all odd. In stereo each later block
        // therefore starts with a right-channel sample, and the chain has to remember which
        // channel comes next.
        for (std::size_t n : {std::size_t(3), std::size_t(1000), std::size_t(2), std::size_t(15000)}) {
            cut->ProcessSamples(parts.data() + at, n);
            at += n;
        }
        cut->ProcessSamples(parts.data() + at, parts.size() - at);
        EXPECT_EQ(whole, parts) << chans << " channel(s)";
    }
}

TEST(EffectChain, StereoIsProcessedPerChannel)
{
    clsDSP d;
    d.setSamplerate(44100);
    d.setChannels(2);
    d.setEffectsUsed(clsDSP::Echo);
    // A left-channel impulse echoes in the left channel only, after 100 ms.
    std::vector<std::int16_t> s(2 * 4410 * 3, 0);
    s[0] = 10000;
    // 4000 values are 2000 frames, fewer than the delay of 4410, so the first echo must come from
    // what the chain kept from this block.
    d.ProcessSamples(s.data(), 4000);  // in two blocks
    d.ProcessSamples(s.data() + 4000, s.size() - 4000);
    for (std::size_t f = 0; f < s.size() / 2; ++f) {
        EXPECT_EQ(s[f * 2 + 1], 0) << "right channel at frame " << f;
        std::int16_t want = f == 0 ? 10000 : f == 4410 ? 4000 : f == 8820 ? 1600 : 0;
        ASSERT_EQ(s[f * 2], want) << "left channel at frame " << f;
    }
    // Equaliser and phaser: each channel of a stereo pair comes out as the
    // same signal through a mono chain would.
    auto left = noise(6000, 0.3, 1), right = noise(6000, 0.3, 2);
    std::vector<std::int16_t> both(12000);
    for (int i = 0; i < 6000; ++i)
        both[i * 2] = left[i], both[i * 2 + 1] = right[i];
    auto chain = [](int chans) {
        auto c = std::make_unique<clsDSP>();
        c->setSamplerate(44100);
        c->setChannels(std::int16_t(chans));
        c->setEffectsUsed(clsDSP::PhaseShift | clsDSP::Equalizer);
        c->setEqualizerBandGainDB(2, 9.0f);
        return c;
    };
    auto st = chain(2), l = chain(1), r = chain(1);
    st->ProcessSamples(both);
    l->ProcessSamples(left);
    r->ProcessSamples(right);
    for (int i = 0; i < 6000; ++i) {
        // Compared without tolerance: the stereo path has to do the same arithmetic per channel as
        // a mono chain, with separate filter and phaser memory for left and right.
        ASSERT_EQ(both[i * 2], left[i]) << i;
        ASSERT_EQ(both[i * 2 + 1], right[i]) << i;
    }
}

}  // namespace
