#include "recorder/effect_chain.h"

#include "recorder/recorder_error.h"
#include "recorder/rounding.h"

#include <algorithm>
#include <cmath>

namespace orv::recorder {

namespace {

std::int16_t saturate(float v) { return toInt16(v); }

}  // namespace

clsDSP::clsDSP() : gains_(7, 0.0f), centres_(7, 0.0f), filters_(14) {}

void clsDSP::setSamplerate(std::int32_t rate)
{
    if (rate < 1 || rate > 96000)
        throw RecorderError(32000, "invalid samplerate");
    rate_ = rate;
    if (chans_ != 0)
        fullSetUp();
}

void clsDSP::setChannels(std::int16_t channels)
{
    if (channels < 1 || channels > 2)
        throw RecorderError(32000, "invalid channels");
    chans_ = channels;
    if (rate_ != 0)
        fullSetUp();
}

void clsDSP::fullSetUp()
{
    phase_ = 0;
    setUpEcho();
    setUpPhaser();
    setUpEqualizer();
}

void clsDSP::setEchoLength(std::int32_t ms)
{
    echoMs_ = ms;
    setUpEcho();
}

void clsDSP::setEchoAmp(float amp)
{
    echoAmp_ = amp > 0.9f ? 0.9f : amp;
    setUpEcho();
}

void clsDSP::setUpEcho()
{
    if (rate_ == 0)
        return;
    // N frames of delay per channel; a delay of 0 or less leaves no echo.
    double frames = roundEven(double(rate_) / 1000.0 * double(echoMs_));
    std::size_t n = frames > 0 ? std::size_t(frames) * std::size_t(std::max<std::int16_t>(chans_, 1)) : 0;
    echo_.assign(n, 0);
    echoFactor_ = echoAmp_;
    echoPos_ = 0;
}

void clsDSP::setPhaseShiftDry(float v)
{
    dry_ = v;
    setUpPhaser();
}
void clsDSP::setPhaseShiftWet(float v)
{
    wet_ = v;
    setUpPhaser();
}
void clsDSP::setPhaseShiftFeedback(float v)
{
    feedback_ = v;
    setUpPhaser();
}
void clsDSP::setPhaseShiftSweepRate(float v)
{
    sweepRate_ = v;
    setUpPhaser();
}
void clsDSP::setPhaseShiftSweepRange(float v)
{
    sweepRange_ = v;
    setUpPhaser();
}
void clsDSP::setPhaseShiftFrequency(float v)
{
    phaserFreq_ = v < 1.0f || !(v == v) ? 1.0f : v;
    setUpPhaser();
}

void clsDSP::setUpPhaser()
{
    if (rate_ == 0)
        return;
    const float pi = 3.1415927f;
    dmin_ = phaserFreq_ * pi / float(rate_);
    float p = std::pow(2.0f, sweepRange_);
    dmax_ = phaserFreq_ * pi * p / float(rate_);
    step_ = std::pow(p, sweepRate_ * 2.0f / float(rate_));
    multiplier_ = step_;
    d_ = dmin_;
}

void clsDSP::setEqualizerBands(std::int32_t bands)
{
    if (bands < 1 || bands > 10)
        throw RecorderError(32000, "Out Of Bounds!");
    gains_.assign(std::size_t(bands), 0.0f);
    centres_.assign(std::size_t(bands), 0.0f);
    filters_.assign(std::size_t(bands) * 2, IIRFilter());
    setUpEqualizer();
}

void clsDSP::checkBand(std::int32_t band) const
{
    if (band < 0 || band >= EqualizerBands())
        throw RecorderError(9, "Subscript out of range");
}

float clsDSP::EqualizerBandGainDB(std::int32_t band) const
{
    checkBand(band);
    return gains_[std::size_t(band)];
}

void clsDSP::setEqualizerBandGainDB(std::int32_t band, float db)
{
    checkBand(band);
    gains_[std::size_t(band)] = db;
    setUpEqualizer();
}

std::int32_t clsDSP::EqualizerBandFrequency(std::int32_t band) const
{
    checkBand(band);
    return std::int32_t(roundEven(double(centres_[std::size_t(band)])));
}

void clsDSP::setUpEqualizer()
{
    if (rate_ == 0)
        return;
    std::size_t n = gains_.size();
    double a = roundEven(double(rate_) / 3.0) / 80.0;
    bandwidth_ = float(std::log(a) / 4.0);
    for (std::size_t i = 0; i < n; ++i) {
        // One band sits at 80 Hz (the spacing has no second point).
        double t = n > 1 ? double(i) / double(n - 1) : 0.0;
        centres_[i] = float(80.0 * std::pow(a, t));
        for (std::size_t c = 0; c < 2; ++c) {
            try {
                filters_[i * 2 + c].CreateBiquadIIR(IIRFilter::Peaking, gains_[i], centres_[i], float(rate_),
                                                    bandwidth_);
            } catch (const RecorderError&) {
                // A band the rate cannot hold (above half of it) keeps its
                // last design rather than turning unstable.
            }
        }
    }
}

void clsDSP::amplify(std::int16_t* s, std::size_t n) const
{
    float factor = float(std::pow(10.0, double(ampDb_) / 20.0));
    for (std::size_t i = 0; i < n; ++i)
        s[i] = saturate(factor * float(s[i]));
}

void clsDSP::echo(std::int16_t* s, std::size_t n)
{
    if (echo_.empty())
        return;
    // One ring of N frames of all channels: each sample meets the one N
    // frames before it in its own channel.
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t out = std::clamp<std::int32_t>(std::int32_t(echo_[echoPos_]) + s[i], -32768, 32767);
        s[i] = std::int16_t(out);
        float fed = float(out) * echoFactor_;
        echo_[echoPos_] = toInt16(fed);
        if (++echoPos_ >= echo_.size())
            echoPos_ = 0;
    }
}

void clsDSP::phaser(std::int16_t* s, std::size_t n, std::size_t phase)
{
    std::size_t chans = std::size_t(chans_);
    float r = (1.0f - d_) / (1.0f + d_);
    std::size_t c = phase;
    for (std::size_t i = 0; i < n; ++i) {
        PhaserStages& st = stages_[c];
        float x = float(s[i]) / 32767.0f;
        float in = x + feedback_ * st.y[3];
        float prevIn = st.lastIn;
        st.lastIn = in;
        // Four first-order all-pass stages in series.
        float y = r * (in + st.y[0]) - prevIn;
        st.y[0] = y;
        for (int k = 1; k < 4; ++k) {
            float u = y;
            y = r * (u + st.y[k]) - st.u[k - 1];
            st.u[k - 1] = u;
            st.y[k] = y;
        }
        float result = wet_ * y + dry_ * x;
        s[i] = saturate(result * 32767.0f);
        // One sweep for all channels: a step after each whole frame.
        if (++c == chans) {
            c = 0;
            d_ *= multiplier_;
            if (d_ > dmax_)
                multiplier_ = 1.0f / step_;
            else if (d_ < dmin_)
                multiplier_ = step_;
            r = (1.0f - d_) / (1.0f + d_);
        }
    }
}

void clsDSP::equalize(std::int16_t* s, std::size_t n, std::size_t phase)
{
    std::size_t chans = std::size_t(chans_), bands = gains_.size();
    // Samples that finish a frame begun in the last call, and samples that
    // begin one the next call finishes, go through their channel's bands one
    // by one; the whole frames between go through all bands as one series.
    auto single = [&](std::int16_t* p, std::size_t channel) {
        for (std::size_t b = 0; b < bands; ++b)
            filters_[b * 2 + channel].ProcessSamples_16bit(p, 1);
    };
    std::size_t lead = std::min(n, (chans - phase) % chans);
    for (std::size_t j = 0; j < lead; ++j)
        single(s + j, phase + j);
    std::size_t frames = (n - lead) / chans;
    IIRFilter* series[20];
    int stages = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        // A band whose filter is switched off passes.
        if (!filters_[b * 2].Enabled() || (chans == 2 && !filters_[b * 2 + 1].Enabled()))
            continue;
        for (std::size_t c = 0; c < chans; ++c)
            series[stages * int(chans) + int(c)] = &filters_[b * 2 + c];
        ++stages;
    }
    if (stages > 0 && frames > 0)
        IIRFilter::processSeries(series, stages, int(chans), s + lead, frames);
    for (std::size_t j = lead + frames * chans; j < n; ++j)
        single(s + j, (j - lead) % chans);
}

void clsDSP::ProcessSamples(std::int16_t* s, std::size_t n)
{
    if (rate_ == 0 || chans_ == 0)
        return;
    // Which channel the first sample belongs to: buffers may end inside a frame.
    std::size_t phase = phase_ % std::size_t(chans_);
    if (used_ & Amplify)
        amplify(s, n);
    if (used_ & Echo)
        echo(s, n);
    if (used_ & PhaseShift)
        phaser(s, n, phase);
    if (used_ & Equalizer)
        equalize(s, n, phase);
    phase_ = (phase + n) % std::size_t(chans_);
}

}  // namespace orv::recorder
