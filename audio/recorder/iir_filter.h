#pragma once
// IIRFilter: one biquad designed by the audio-EQ cookbook formulas, filtering
// 16-bit (or 8-bit) samples in place with its memory carried from one call to
// the next, in single precision.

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

private:
    void design();
    void redesignIfRate();
    float c_[5] = {0, 0, 0, 0, 0};
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
    std::int32_t rate_ = 0;
    int type_ = 0;
    float gain_ = 0, freq_ = 0, bandwidth_ = 0;
    bool enabled_ = true;
};

}  // namespace orv::recorder
