#include "recorder/iir_filter.h"

#include "basic/basic.h"
#include "recorder/recorder_error.h"

#include <cmath>

namespace orv::recorder {

namespace {

// y as a sample of `scale` around `centre`: clipped past full scale, NaN as
// silence, rounded half to even.
template <typename T>
T toSample(float y, float scale, float centre, T lo, T hi)
{
    if (y > 1.0f)
        return hi;
    if (y < -1.0f)
        return lo;
    if (!(y == y))
        return T(centre);
    return T(std::nearbyint(y * scale + centre));
}

}  // namespace

void IIRFilter::CreateBiquadIIR(int type, float gainDB, float frequency, float sampleRate, float bandwidth)
{
    type_ = type;
    gain_ = gainDB;
    freq_ = frequency;
    rate_ = std::int32_t(basic::CLng(sampleRate));
    bandwidth_ = bandwidth;
    design();
}

void IIRFilter::design()
{
    const float twoPi = 6.2831855f, halfLn2 = 0.3465736f;
    float A = float(std::pow(10.0, double(gain_) / 40.0));
    float w = rate_ != 0 ? twoPi * freq_ / float(rate_) : NAN;
    float sn = float(std::sin(double(w)));
    float cs = float(std::cos(double(w)));
    float x = halfLn2 * bandwidth_ * w / sn;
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
    x1_ = x2_ = y1_ = y2_ = 0;
}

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

void IIRFilter::ProcessSamples_16bit(std::int16_t* s, std::size_t count, std::size_t stride)
{
    if (!enabled_)
        return;
    for (std::size_t i = 0; i < count; i += stride) {
        float x = float(s[i]) / 32767.0f;
        float y = c_[0] * x + c_[1] * x1_ + c_[2] * x2_ - c_[3] * y1_ - c_[4] * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        s[i] = toSample<std::int16_t>(y, 32767.0f, 0.0f, -32768, 32767);
    }
}

void IIRFilter::ProcessSamples_8bit(std::uint8_t* s, std::size_t count, std::size_t stride)
{
    if (!enabled_)
        return;
    for (std::size_t i = 0; i < count; i += stride) {
        float x = float(int(s[i]) - 128) / 127.0f;
        float y = c_[0] * x + c_[1] * x1_ + c_[2] * x2_ - c_[3] * y1_ - c_[4] * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        s[i] = toSample<std::uint8_t>(y, 127.0f, 128.0f, 0, 255);
    }
}

}  // namespace orv::recorder
