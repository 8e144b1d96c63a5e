/*
 * Designs second-order filters and runs them in place over 8-bit or 16-bit samples. design turns
 * type, gain, frequency, rate and bandwidth into the coefficients c_, in the order b0, b1, b2, a1,
 * a2 divided by a0, and the processing methods carry the last two inputs and outputs from block to
 * block in m_. One filter therefore serves one channel of one stream. processSeries runs several
 * filters in one sweep over the samples, with vector code where SSE2 is available and the scalar
 * wavefront elsewhere.
 */
#include "recorder/iir_filter.h"

#include "recorder/recorder_error.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace orv::recorder {

namespace {

// y as a sample of `scale` around `centre`: clipped past full scale, NaN as
// silence, rounded half to even.
template <typename T>
T toSample(float y, float scale, float centre, T lo, T hi)
{
    // Only values beyond full scale reach the outer limits: in 8 bits y = -1 gives -127 + 128 = 1,
    // and anything lower gives 0.
    if (y > 1.0f)
        return hi;
    if (y < -1.0f)
        return lo;
    // NaN fails both comparisons above and has to be caught here, as converting it to an integer
    // is undefined.
    if (!(y == y))
        return T(centre);
    return T(roundEven(y * scale + centre));
}

}  // namespace

// Maps a 16-bit sample to a float without a division per sample. The index is s + 32768; 32767
// becomes 1.0 and -32768 slightly less than -1. The table is built at the first call and stays for
// the whole run, so the pointer may be kept.
const float* IIRFilter::inputScale()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(65536);
        for (int s = -32768; s < 32768; ++s)
            t[std::size_t(s + 32768)] = float(s) / 32767.0f;
        return t;
    }();
    return table.data();
}

void IIRFilter::CreateBiquadIIR(int type, float gainDB, float frequency, float sampleRate, float bandwidth)
{
    type_ = type;
    gain_ = gainDB;
    freq_ = frequency;
    // A rate that is not finite or too large for the integer becomes 0, which design rejects with
    // its error.
    rate_ = std::isfinite(sampleRate) && std::fabs(sampleRate) < 2.1e9f ? std::int32_t(roundEven(double(sampleRate))) : 0;
    bandwidth_ = bandwidth;
    design();
}

// Works out everything in locals and throws before touching c_ or m_, so a failed design leaves
// the filter running as it was, though the new settings are already stored.
void IIRFilter::design()
{
    const float twoPi = 6.2831855f, halfLn2 = 0.3465736f;
    // Only Peaking uses A. It multiplies above and divides below, so the gain at the centre is A
    // squared: 12 dB gives A of about 2 and a factor of about 4.
    float A = float(std::pow(10.0, double(gain_) / 40.0));
    // A zero rate makes w NaN, which spreads to the coefficients and ends in the error below.
    float w = rate_ != 0 ? twoPi * freq_ / float(rate_) : NAN;
    float sn = float(std::sin(double(w)));
    float cs = float(std::cos(double(w)));
    float x = halfLn2 * bandwidth_ * w / sn;
    // The hyperbolic sine of x, written out. At a quarter of the sample rate sn is 1, and a
    // bandwidth of 1 gives x of about 0.544 and alpha of about 0.572.
    float alpha = sn * float((std::exp(double(x)) - std::exp(-double(x))) / 2.0);
    float b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0;
    switch (type_) {
    case LowPass:
        b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
        break;
    case HighPass:
        b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
        break;
    case BandPass:
        b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
        break;
    case Peaking:
        b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
        break;
    // An unknown type leaves a0 at 0, which fails the test below.
    default: break;
    }
    float c[5] = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    bool finite = a0 > 0 && sn != 0;
    for (float v : c)
        finite = finite && std::isfinite(v);
    // Poles not outside the unit circle: |a2| <= 1 and |a1| <= 1 + a2 (a
    // bandwidth of 0 puts them on it, and passes or silences the signal).
    if (!finite || !(std::fabs(c[4]) <= 1.0f) || !(std::fabs(c[3]) <= 1.0f + c[4]))
        throw RecorderError(11, "Division by zero");
    for (int i = 0; i < 5; ++i)
        c_[i] = c[i];
    // The memory belongs to the old coefficients, so each redesign restarts the filter from
    // silence.
    m_ = Memory{0, 0, 0, 0};
}

// Until a positive rate is known the setters just store their value, so they can be called in any
// order before it. Afterwards each one redesigns at once and can throw.
void IIRFilter::redesignIfRate()
{
    if (rate_ > 0)
        design();
}

void IIRFilter::setGainDB(float v)
{
    gain_ = v;
    redesignIfRate();
}
void IIRFilter::setFrequency(float v)
{
    freq_ = v;
    redesignIfRate();
}
void IIRFilter::setBandwidth(float v)
{
    bandwidth_ = v;
    redesignIfRate();
}
void IIRFilter::setSamplerate(std::int32_t v)
{
    rate_ = v;
    redesignIfRate();
}

// count covers the samples of all channels and stride is the channel count, which must not be 0.
// In stereo one filter takes s[0], s[2], s[4]; the other needs its own call starting at s + 1.
void IIRFilter::ProcessSamples_16bit(std::int16_t* s, std::size_t count, std::size_t stride)
{
    if (!enabled_)
        return;
    // Coefficients and memory in locals: the loop's chain stays in registers.
    const float c[5] = {c_[0], c_[1], c_[2], c_[3], c_[4]};
    const float* scale = inputScale();
    Memory m = m_;
    for (std::size_t i = 0; i < count; i += stride)
        s[i] = step(c, m, s[i], scale);
    m_ = m;
}

// Gives the same samples as running each stage over the whole block in turn. The filters in f are
// ordered by stage, then channel. With 3 stages, round 2 has stage 2 on frame 0, stage 1 on frame
// 1 and stage 0 on frame 2.
template <int Stages, int Chans>
void IIRFilter::wavefront(IIRFilter* const* f, std::int16_t* s, std::size_t frames)
{
    constexpr int n = Stages * Chans;
    const float* scale = inputScale();
    float c[n][5];
    Memory m[n];
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < 5; ++k)
            c[j][k] = f[j]->c_[k];
        m[j] = f[j]->m_;
    }
    // Stage k handles frame t - k in round t; the later stages first, so
    // each reads what the stage before it made in the round before.
    auto round = [&](std::size_t t, bool edges) {
        for (int k = Stages - 1; k >= 0; --k) {
            // t < k is tested first, since the unsigned t - k would wrap round.
            if (edges && (t < std::size_t(k) || t - std::size_t(k) >= frames))
                continue;
            std::int16_t* p = s + (t - std::size_t(k)) * Chans;
            for (int ch = 0; ch < Chans; ++ch)
                p[ch] = step(c[k * Chans + ch], m[k * Chans + ch], p[ch], scale);
        }
    };
    const std::size_t lag = Stages - 1;
    std::size_t t = 0;
    // Only the first and last rounds have idle stages; those between skip the test. With 3 stages
    // and 1 frame the middle loop never runs, and rounds 0, 1 and 2 all test.
    for (; t < lag && t < frames + lag; ++t)
        round(t, true);
    for (; t < frames; ++t)
        round(t, false);
    for (; t < frames + lag; ++t)
        round(t, true);
    for (int j = 0; j < n; ++j)
        f[j]->m_ = m[j];
}

#if defined(__SSE2__)
// The wavefront with every (stage, channel) pair in a lane of its own, four
// lanes a vector: one round is a few vector operations for all stages. The
// arithmetic is the scalar step's, lane by lane, in the same order.
template <int V, int Chans>
void IIRFilter::wavefrontSse(IIRFilter* const* f, int stages, std::int16_t* s, std::size_t frames)
{
    const int lanes = stages * Chans;
    // The aligned loads need 16-byte alignment. Spare lanes keep zero coefficients: 3 stereo
    // stages fill 6 of 8 lanes.
    alignas(16) float c[5][V * 4] = {}, mem[4][V * 4] = {};
    for (int j = 0; j < lanes; ++j) {
        for (int k = 0; k < 5; ++k)
            c[k][j] = f[j]->c_[k];
        mem[0][j] = f[j]->m_.x1, mem[1][j] = f[j]->m_.x2, mem[2][j] = f[j]->m_.y1, mem[3][j] = f[j]->m_.y2;
    }
    __m128 c0[V], c1[V], c2[V], c3[V], c4[V], x1[V], x2[V], y1[V], y2[V], x[V];
    for (int i = 0; i < V; ++i) {
        c0[i] = _mm_load_ps(c[0] + 4 * i), c1[i] = _mm_load_ps(c[1] + 4 * i), c2[i] = _mm_load_ps(c[2] + 4 * i);
        c3[i] = _mm_load_ps(c[3] + 4 * i), c4[i] = _mm_load_ps(c[4] + 4 * i);
        x1[i] = _mm_load_ps(mem[0] + 4 * i), x2[i] = _mm_load_ps(mem[1] + 4 * i);
        y1[i] = _mm_load_ps(mem[2] + 4 * i), y2[i] = _mm_load_ps(mem[3] + 4 * i);
        x[i] = _mm_setzero_ps();
    }
    const float* scale = inputScale();
    const __m128 full = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f), one = _mm_set1_ps(1.0f),
                 minusOne = _mm_set1_ps(-1.0f);
    const __m128i top = _mm_set1_epi32(32767), bottom = _mm_set1_epi32(-32768);
    const std::size_t lag = std::size_t(stages - 1);
    const int lastLane = (stages - 1) * Chans;
    for (std::size_t t = 0; t < frames + lag; ++t) {
        // The new frame enters stage 0; every other stage takes what the
        // stage before it gave in the last round.
        __m128 in = _mm_setzero_ps();
        // The new samples go into the top lanes, from where the shift below moves them into the
        // lanes of stage 0.
        if (t < frames) {
            const std::int16_t* p = s + t * Chans;
            in = Chans == 2 ? _mm_setr_ps(0, 0, scale[p[0] + 32768], scale[p[1] + 32768])
                            : _mm_setr_ps(0, 0, 0, scale[p[0] + 32768]);
        }
        __m128 shifted[V];
        // Moves the whole row up by one stage, across vector borders. It goes into a separate
        // array because x must keep the last round's outputs until all of them are read.
        for (int i = 0; i < V; ++i) {
            __m128 prev = i == 0 ? in : x[i - 1];
            if (Chans == 2) {
                shifted[i] = _mm_shuffle_ps(prev, x[i], _MM_SHUFFLE(1, 0, 3, 2));
            } else {
                // For mono this takes two shuffles: the result is the last lane of prev followed
                // by lanes 0, 1 and 2 of x[i].
                __m128 t2 = _mm_shuffle_ps(prev, x[i], _MM_SHUFFLE(0, 0, 3, 3));
                shifted[i] = _mm_shuffle_ps(t2, x[i], _MM_SHUFFLE(2, 1, 2, 0));
            }
        }
        // Lanes whose stage has no frame this round keep their memory.
        bool edge = t < lag || t >= frames;
        alignas(16) std::int32_t activeBits[V * 4];
        // The mask is filled and used only in edge rounds: all bits set for a lane with a frame,
        // zero for one that must hold its memory.
        if (edge)
            for (int j = 0; j < V * 4; ++j) {
                std::size_t k = std::size_t(j / Chans);
                activeBits[j] = (j < lanes && t >= k && t - k < frames) ? -1 : 0;
            }
        alignas(16) std::int32_t out[V * 4];
        for (int i = 0; i < V; ++i) {
            __m128 xi = shifted[i];
            __m128 y = _mm_sub_ps(
                _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0[i], xi), _mm_mul_ps(c1[i], x1[i])), _mm_mul_ps(c2[i], x2[i])),
                           _mm_mul_ps(c3[i], y1[i])),
                _mm_mul_ps(c4[i], y2[i]));
            if (edge) {
                __m128 a = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(activeBits + 4 * i)));
                auto pick = [a](__m128 n, __m128 o) { return _mm_or_ps(_mm_and_ps(a, n), _mm_andnot_ps(a, o)); };
                x2[i] = pick(x1[i], x2[i]), x1[i] = pick(xi, x1[i]), y2[i] = pick(y1[i], y2[i]), y1[i] = pick(y, y1[i]);
            } else {
                // x2 and y2 take the old values first. y enters the memory before rounding and
                // clipping, so a clipped output is not fed back into its own filter.
                x2[i] = x1[i], x1[i] = xi, y2[i] = y1[i], y1[i] = y;
            }
            // Limited before the conversion, which gives the lowest 32-bit integer for anything
            // out of range.
            __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(y, full), lo), full);
            __m128i r = _mm_cvtps_epi32(v);
            __m128i over = _mm_castps_si128(_mm_cmpgt_ps(y, one)), under = _mm_castps_si128(_mm_cmplt_ps(y, minusOne));
            r = _mm_or_si128(_mm_andnot_si128(over, r), _mm_and_si128(over, top));
            // Below -1 the result is forced to the bottom: -1.00001 * 32767 would round to -32767
            // but becomes -32768.
            r = _mm_or_si128(_mm_andnot_si128(under, r), _mm_and_si128(under, bottom));
            r = _mm_and_si128(r, _mm_castps_si128(_mm_cmpord_ps(y, y)));  // NaN as silence
            _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * i), r);
            // The next stage gets the rounded and clipped sample, scaled as inputScale does it,
            // just as if it had been read back from the buffer.
            x[i] = _mm_div_ps(_mm_cvtepi32_ps(r), full);
        }
        // Frame t was read earlier in this round and frame t - lag is written now, so working in
        // place never overwrites unread input.
        if (t >= lag) {
            std::int16_t* p = s + (t - lag) * Chans;
            for (int ch = 0; ch < Chans; ++ch)
                p[ch] = std::int16_t(out[lastLane + ch]);
        }
    }
    for (int i = 0; i < V; ++i) {
        _mm_store_ps(mem[0] + 4 * i, x1[i]), _mm_store_ps(mem[1] + 4 * i, x2[i]);
        _mm_store_ps(mem[2] + 4 * i, y1[i]), _mm_store_ps(mem[3] + 4 * i, y2[i]);
    }
    for (int j = 0; j < lanes; ++j)
        f[j]->m_ = Memory{mem[0][j], mem[1][j], mem[2][j], mem[3][j]};
}
#endif

// Expects stages * chans filters, and leaves the samples untouched for counts outside 1 to 10
// stages or 1 to 2 channels. enabled_ is not tested here, so a filter in the list runs either way.
void IIRFilter::processSeries(IIRFilter* const* f, int stages, int chans, std::int16_t* s, std::size_t frames)
{
    if (stages < 1 || stages > 10 || chans < 1 || chans > 2)
        return;
#if defined(__SSE2__)
    using Sse = void (*)(IIRFilter* const*, int, std::int16_t*, std::size_t);
    static constexpr Sse mono[3] = {wavefrontSse<1, 1>, wavefrontSse<2, 1>, wavefrontSse<3, 1>};
    static constexpr Sse stereo[5] = {wavefrontSse<1, 2>, wavefrontSse<2, 2>, wavefrontSse<3, 2>, wavefrontSse<4, 2>,
                                      wavefrontSse<5, 2>};
    // Rounds up to whole vectors: 5 stereo stages are 10 lanes and need 3. The largest cases, 10
    // and 20 lanes, need 3 and 5, which sets the table sizes.
    int vectors = (stages * chans + 3) / 4;
    (chans == 1 ? mono : stereo)[vectors - 1](f, stages, s, frames);
#else
    using Run = void (*)(IIRFilter* const*, std::int16_t*, std::size_t);
    static constexpr Run mono[10] = {wavefront<1, 1>, wavefront<2, 1>, wavefront<3, 1>, wavefront<4, 1>,
                                     wavefront<5, 1>, wavefront<6, 1>, wavefront<7, 1>, wavefront<8, 1>,
                                     wavefront<9, 1>, wavefront<10, 1>};
    static constexpr Run stereo[10] = {wavefront<1, 2>, wavefront<2, 2>, wavefront<3, 2>, wavefront<4, 2>,
                                       wavefront<5, 2>, wavefront<6, 2>, wavefront<7, 2>, wavefront<8, 2>,
                                       wavefront<9, 2>, wavefront<10, 2>};
    (chans == 1 ? mono : stereo)[stages - 1](f, s, frames);
#endif
}

void IIRFilter::ProcessSamples_8bit(std::uint8_t* s, std::size_t count, std::size_t stride)
{
    if (!enabled_)
        return;
    for (std::size_t i = 0; i < count; i += stride) {
        // Unsigned samples rest at 128: 128 becomes 0, 255 becomes 1.0 and 0 slightly less than
        // -1.
        float x = float(int(s[i]) - 128) / 127.0f;
        float y = c_[0] * x + c_[1] * m_.x1 + c_[2] * m_.x2 - c_[3] * m_.y1 - c_[4] * m_.y2;
        m_.x2 = m_.x1, m_.x1 = x, m_.y2 = m_.y1, m_.y1 = y;
        s[i] = toSample<std::uint8_t>(y, 127.0f, 128.0f, 0, 255);
    }
}

}  // namespace orv::recorder
