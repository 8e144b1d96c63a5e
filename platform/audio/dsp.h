#pragma once
// The engine's signal processing: FFT magnitudes for the visualisation, the
// parametric equaliser band and the reverb. Parameters are clamped to ranges
// in which the filters stay stable.

#include "audio/audio.h"

#include <cstddef>
#include <vector>

namespace orv::audio {

// Magnitudes of an n-point FFT (n a power of two) of `samples` under a Hann
// window: n/2 values. Normalised so a full-scale sine centred on a bin gives
// 1.0 in that bin (a sine between bins gives less, down to about 0.85 at half
// a bin off). Silence gives 0.
void fftMagnitudes(const float* samples, std::size_t n, float* out);

class Effect {
public:
    virtual ~Effect() = default;
    virtual void process(float* frames, std::size_t count) = 0;  // interleaved, in place
};

// One peaking band: centre 80..16000 Hz (and below 0.45 x the rate),
// bandwidth 1..36 semitones, gain -15..+15 dB.
class ParamEqEffect final : public Effect {
public:
    ParamEqEffect(int rate, int channels);
    void setParams(const ParamEqParams& p);
    const ParamEqParams& params() const { return p_; }
    void process(float* frames, std::size_t count) override;

private:
    int rate_, chans_;
    ParamEqParams p_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    std::vector<double> z1_, z2_;
};

// Comb-and-allpass reverb: input gain -96..0 dB, mix -96..0 dB (the level of
// the reverberated sound added to the dry sound), time 0.001..3000 ms,
// high-frequency time ratio 0.001..0.999.
class ReverbEffect final : public Effect {
public:
    ReverbEffect(int rate, int channels);
    void setParams(const ReverbParams& p);
    const ReverbParams& params() const { return p_; }
    void process(float* frames, std::size_t count) override;

private:
    struct Comb {
        std::vector<float> line;
        std::size_t pos = 0;
        float feedback = 0, damp = 0, state = 0;
    };
    struct AllPass {
        std::vector<float> line;
        std::size_t pos = 0;
    };
    void update();
    int rate_, chans_;
    ReverbParams p_;
    float inGain_ = 1, mix_ = 1;
    std::vector<std::vector<Comb>> combs_;   // per channel
    std::vector<std::vector<AllPass>> allpasses_;
};

}  // namespace orv::audio
