#include "audio/dsp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

namespace orv::audio {

namespace {

// What an n-point transform needs besides the samples, built once per size
// (the visualisation asks for one every tick). The real input runs as an
// n/2-point complex transform, split into the n-point spectrum after.
struct FftTables {
    std::vector<double> window;          // Hann
    double scale = 0;                    // 2 / sum of the window
    std::vector<std::uint32_t> reversed; // bit-reversed index in n/2 points
    std::vector<double> cosTw, sinTw;    // e^(-2 pi i k / n), k < n/2
};

const FftTables& fftTables(std::size_t n)
{
    static std::array<std::once_flag, 32> once;
    static std::array<FftTables, 32> tables;
    const int bits = std::countr_zero(n);
    std::call_once(once[std::size_t(bits)], [&] {
        FftTables& t = tables[std::size_t(bits)];
        t.window.resize(n);
        double windowSum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            t.window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
            windowSum += t.window[i];
        }
        t.scale = windowSum > 0 ? 2.0 / windowSum : 0;
        const std::size_t m = n / 2;
        t.reversed.assign(m, 0);
        for (std::size_t i = 1, j = 0; i < m; ++i) {
            std::size_t bit = m >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            t.reversed[i] = std::uint32_t(j);
        }
        t.cosTw.resize(m);
        t.sinTw.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            const double ang = -2 * std::numbers::pi * double(k) / double(n);
            t.cosTw[k] = std::cos(ang);
            t.sinTw[k] = std::sin(ang);
        }
    });
    return tables[std::size_t(bits)];
}

} // namespace

void fftMagnitudes(const float* samples, std::size_t n, float* out)
{
    if (n < 2)
        return;
    const FftTables& t = fftTables(n);
    const std::size_t m = n / 2;
    // Even samples as the real part, odd ones as the imaginary part, windowed,
    // in bit-reversed order; then radix-2 butterflies over the n/2 points.
    std::vector<double> re(m), im(m);
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint32_t j = t.reversed[i];
        re[j] = samples[2 * i] * t.window[2 * i];
        im[j] = samples[2 * i + 1] * t.window[2 * i + 1];
    }
    for (std::size_t len = 2; len <= m; len <<= 1) {
        const std::size_t half = len / 2, stride = n / len;
        for (std::size_t i = 0; i < m; i += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const double wr = t.cosTw[k * stride], wi = t.sinTw[k * stride];
                const std::size_t a = i + k, b = a + half;
                const double vr = re[b] * wr - im[b] * wi, vi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - vr;
                im[b] = im[a] - vi;
                re[a] += vr;
                im[a] += vi;
            }
        }
    }
    // Bin k from Z[k] and Z[m - k]: the even samples' spectrum plus the odd
    // samples' one turned by e^(-2 pi i k / n).
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t mk = k == 0 ? 0 : m - k;
        const double er = (re[k] + re[mk]) * 0.5, ei = (im[k] - im[mk]) * 0.5;
        const double orr = (im[k] + im[mk]) * 0.5, oi = (re[mk] - re[k]) * 0.5;
        const double c = t.cosTw[k], s = t.sinTw[k];
        const double xr = er + c * orr - s * oi, xi = ei + c * oi + s * orr;
        out[k] = static_cast<float>(std::sqrt(xr * xr + xi * xi) * t.scale);
    }
}

// ---- equaliser band ----

ParamEqEffect::ParamEqEffect(int rate, int channels)
    : rate_(rate), chans_(channels), z1_(channels, 0.0), z2_(channels, 0.0)
{
    setParams(p_);
}

void ParamEqEffect::setParams(const ParamEqParams& in)
{
    auto clampNum = [](float v, float lo, float hi, float fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    p_.fCenter = clampNum(in.fCenter, 80.0f, std::min(16000.0f, 0.45f * float(rate_)), 8000.0f);
    p_.fBandwidth = clampNum(in.fBandwidth, 1.0f, 36.0f, 12.0f);
    p_.fGain = clampNum(in.fGain, -15.0f, 15.0f, 0.0f);
    // Peaking filter with the bandwidth in octaves between the -3 dB points.
    double a = std::pow(10.0, p_.fGain / 40.0);
    double w0 = 2 * std::numbers::pi * p_.fCenter / rate_;
    double bwOct = p_.fBandwidth / 12.0;
    double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * bwOct * w0 / std::sin(w0));
    double a0 = 1 + alpha / a;
    b0_ = (1 + alpha * a) / a0;
    b1_ = -2 * std::cos(w0) / a0;
    b2_ = (1 - alpha * a) / a0;
    a1_ = -2 * std::cos(w0) / a0;
    a2_ = (1 - alpha / a) / a0;
}

void ParamEqEffect::process(float* frames, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < chans_; ++c) {
            // Transposed direct form II.
            double x = frames[i * chans_ + c];
            double y = b0_ * x + z1_[c];
            z1_[c] = b1_ * x - a1_ * y + z2_[c];
            z2_[c] = b2_ * x - a2_ * y;
            frames[i * chans_ + c] = static_cast<float>(y);
        }
    }
    // Denormals would slow a silent tail to a crawl.
    for (int c = 0; c < chans_; ++c) {
        if (std::abs(z1_[c]) < 1e-30)
            z1_[c] = 0;
        if (std::abs(z2_[c]) < 1e-30)
            z2_[c] = 0;
    }
}

// ---- reverb ----

namespace {
constexpr double combMs[4] = {29.7, 37.1, 41.1, 43.7};
constexpr double allpassMs[2] = {5.0, 1.7};
constexpr int stereoSpread = 23;  // samples added to every delay of the right channel
}  // namespace

ReverbEffect::ReverbEffect(int rate, int channels) : rate_(rate), chans_(channels)
{
    combs_.resize(channels);
    allpasses_.resize(channels);
    for (int c = 0; c < channels; ++c) {
        int spread = (c % 2) * stereoSpread;
        for (double ms : combMs) {
            Comb comb;
            comb.line.assign(std::size_t(ms * rate / 1000.0) + spread + 1, 0.0f);
            combs_[c].push_back(std::move(comb));
        }
        for (double ms : allpassMs) {
            AllPass ap;
            ap.line.assign(std::size_t(ms * rate / 1000.0) + spread + 1, 0.0f);
            allpasses_[c].push_back(std::move(ap));
        }
    }
    setParams(p_);
}

void ReverbEffect::setParams(const ReverbParams& in)
{
    auto clampNum = [](float v, float lo, float hi, float fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    p_.fInGain = clampNum(in.fInGain, -96.0f, 0.0f, 0.0f);
    p_.fReverbMix = clampNum(in.fReverbMix, -96.0f, 0.0f, 0.0f);
    p_.fReverbTime = clampNum(in.fReverbTime, 0.001f, 3000.0f, 1000.0f);
    p_.fHighFreqRTRatio = clampNum(in.fHighFreqRTRatio, 0.001f, 0.999f, 0.001f);
    update();
}

void ReverbEffect::update()
{
    inGain_ = static_cast<float>(std::pow(10.0, p_.fInGain / 20.0));
    mix_ = static_cast<float>(std::pow(10.0, p_.fReverbMix / 20.0));
    double t = p_.fReverbTime / 1000.0, tHigh = t * p_.fHighFreqRTRatio;
    for (auto& perChannel : combs_) {
        for (auto& comb : perChannel) {
            double d = double(comb.line.size()) / rate_;
            // Loop gain for a 60 dB decay over the reverb time, lower at high
            // frequencies through a one-pole low-pass in the loop.
            double g = std::pow(10.0, -3.0 * d / t);
            double gHigh = std::pow(10.0, -3.0 * d / tHigh);
            double q = std::clamp(gHigh / std::max(g, 1e-12), 0.0, 1.0);
            comb.feedback = static_cast<float>(std::min(g, 0.999));
            comb.damp = static_cast<float>((1 - q) / (1 + q));
        }
    }
}

void ReverbEffect::process(float* frames, std::size_t count)
{
    const float combScale = 0.25f;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < chans_; ++c) {
            float x = frames[i * chans_ + c] * inGain_;
            float wet = 0;
            for (auto& comb : combs_[c]) {
                float y = comb.line[comb.pos];
                comb.state = y * (1 - comb.damp) + comb.state * comb.damp;
                comb.line[comb.pos] = x + comb.state * comb.feedback;
                comb.pos = comb.pos + 1 == comb.line.size() ? 0 : comb.pos + 1;
                wet += y;
            }
            wet *= combScale;
            for (auto& ap : allpasses_[c]) {
                float buf = ap.line[ap.pos];
                float y = buf - 0.5f * wet;
                ap.line[ap.pos] = wet + 0.5f * buf;
                ap.pos = ap.pos + 1 == ap.line.size() ? 0 : ap.pos + 1;
                wet = y;
            }
            frames[i * chans_ + c] = x + wet * mix_;
        }
    }
    for (auto& perChannel : combs_)
        for (auto& comb : perChannel)
            if (std::abs(comb.state) < 1e-30f)
                comb.state = 0;
}

}  // namespace orv::audio
