#pragma once
// IIRFilter: one biquad designed by the audio-EQ cookbook formulas, filtering
// 16-bit (or 8-bit) samples in place with its memory carried from one call to
// the next, in single precision.

#include "recorder/rounding.h"

#include <cstddef>
#include <cstdint>

namespace orv::recorder {

class IIRFilter {
public:
    enum Type { LowPass = 0, HighPass = 1, BandPass = 2, Peaking = 3 };

    // Stores the settings (the rate rounded to an integer) and designs the
    // filter. A design that would divide by zero, is not finite or is not
    // stable (frequency 0, rate 0, a type outside 0-3, a0 <= 0, poles on or
    // outside the unit circle) raises RecorderError 11 "Division by zero";
    // the settings stay stored and the coefficients and memory keep their
    // old values.
    void CreateBiquadIIR(int type, float gainDB, float frequency, float sampleRate, float bandwidth);

    // In place, every element; `stride` steps over interleaved channels.
    void ProcessSamples_16bit(std::int16_t* samples, std::size_t count, std::size_t stride = 1);
    void ProcessSamples_8bit(std::uint8_t* samples, std::size_t count, std::size_t stride = 1);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    int IIRType() const { return type_; }
    float GainDB() const { return gain_; }
    float Frequency() const { return freq_; }
    float Bandwidth() const { return bandwidth_; }
    std::int32_t samplerate() const { return rate_; }
    // Each write stores the value and, with a sample rate above 0, designs
    // the filter again from all stored settings (which may raise as above).
    void setGainDB(float v);
    void setFrequency(float v);
    void setBandwidth(float v);
    void setSamplerate(std::int32_t v);

    // b0/a0, b1/a0, b2/a0, a1/a0, a2/a0.
    const float* coefficients() const { return c_; }

    // Filters in series, each over the whole of `frames` interleaved frames:
    // filters[k * channels + c] is stage k for channel c (stages up to 10,
    // channels 1 or 2, all enabled). The result is the stages run one after
    // the other; they run as a wavefront (stage k on frame t - k), so that
    // their chains overlap instead of waiting on each other.
    static void processSeries(IIRFilter* const* filters, int stages, int channels, std::int16_t* samples,
                              std::size_t frames);

private:
    struct Memory {
        float x1, x2, y1, y2;
    };
    // s / 32767 for every 16-bit s, in single precision: a load per sample
    // instead of a division.
    static const float* inputScale();
    // One sample through coefficients c with memory m.
    static std::int16_t step(const float* c, Memory& m, std::int16_t s, const float* scale)
    {
        float x = scale[s + 32768];
        float y = c[0] * x + c[1] * m.x1 + c[2] * m.x2 - c[3] * m.y1 - c[4] * m.y2;
        m.x2 = m.x1, m.x1 = x, m.y2 = m.y1, m.y1 = y;
        // Clipped past full scale, NaN as silence; the memory keeps the
        // unclipped output.
        float v = y * 32767.0f;
        v = v < -32768.0f ? -32768.0f : v;
        v = v > 32767.0f ? 32767.0f : v;
        std::int32_t r = y == y ? roundEven(v) : 0;
        r = y > 1.0f ? 32767 : r;
        r = y < -1.0f ? -32768 : r;
        return std::int16_t(r);
    }
    template <int Stages, int Chans>
    static void wavefront(IIRFilter* const* f, std::int16_t* s, std::size_t frames);
    template <int V, int Chans>
    static void wavefrontSse(IIRFilter* const* f, int stages, std::int16_t* s, std::size_t frames);
    void design();
    void redesignIfRate();
    float c_[5] = {0, 0, 0, 0, 0};
    Memory m_{0, 0, 0, 0};
    std::int32_t rate_ = 0;
    int type_ = 0;
    float gain_ = 0, freq_ = 0, bandwidth_ = 0;
    bool enabled_ = true;
};

}  // namespace orv::recorder
