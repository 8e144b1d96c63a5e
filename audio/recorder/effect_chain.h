#pragma once
// clsDSP: the recorder's effect chain over interleaved signed 16-bit samples:
// amplifier, feedback echo, four-stage phaser and a multi-band equaliser, in
// that order. Stereo is processed per channel: each channel has its own echo
// of the set delay, its own phaser stages and filter memory, under one sweep;
// mono is processed as one stream.

#include "recorder/iir_filter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::recorder {

class clsDSP {
public:
    enum Effect : std::int32_t { Echo = 1, PhaseShift = 2, Amplify = 4, Equalizer = 8 };

    clsDSP();

    // 1 to 96000, else RecorderError 32000 "invalid samplerate"; with
    // `Channels` set, a full set-up follows.
    std::int32_t samplerate() const { return rate_; }
    void setSamplerate(std::int32_t rate);
    // 1 or 2, else RecorderError 32000 "invalid channels"; with the rate
    // set, a full set-up follows.
    std::int16_t Channels() const { return chans_; }
    void setChannels(std::int16_t channels);

    std::int32_t EffectsUsed() const { return used_; }
    void setEffectsUsed(std::int32_t mask) { used_ = mask; }

    // Milliseconds; a delay of 0 or less gives no echo. Sets up the echo.
    std::int32_t EchoLength() const { return echoMs_; }
    void setEchoLength(std::int32_t ms);
    // Above 0.9 stored as 0.9. Sets up the echo.
    float EchoAmp() const { return echoAmp_; }
    void setEchoAmp(float amp);

    std::int32_t AmplifyDB() const { return ampDb_; }
    void setAmplifyDB(std::int32_t db) { ampDb_ = db; }

    // Each write sets up the phaser sweep again.
    float PhaseShiftDry() const { return dry_; }
    void setPhaseShiftDry(float v);
    float PhaseShiftWet() const { return wet_; }
    void setPhaseShiftWet(float v);
    float PhaseShiftFeedback() const { return feedback_; }
    void setPhaseShiftFeedback(float v);
    float PhaseShiftSweepRate() const { return sweepRate_; }
    void setPhaseShiftSweepRate(float v);
    float PhaseShiftSweepRange() const { return sweepRange_; }
    void setPhaseShiftSweepRange(float v);
    // Below 1 Hz stored as 1: a lower bottom makes the phaser unstable.
    float PhaseShiftFrequency() const { return phaserFreq_; }
    void setPhaseShiftFrequency(float v);

    // 1 to 10, else RecorderError 32000 "Out Of Bounds!"; new filters, all
    // gains 0 dB.
    std::int32_t EqualizerBands() const { return std::int32_t(gains_.size()); }
    void setEqualizerBands(std::int32_t bands);
    // Band index 0 to bands - 1, else RecorderError 9 "Subscript out of range".
    float EqualizerBandGainDB(std::int32_t band) const;
    void setEqualizerBandGainDB(std::int32_t band, float db);
    std::int32_t EqualizerBandFrequency(std::int32_t band) const;
    // The bandwidth every band is designed with, in octaves.
    float equalizerBandwidth() const { return bandwidth_; }
    // The filter of a band (channel 0), as designed.
    const IIRFilter& equalizerFilter(std::int32_t band) const
    {
        checkBand(band);
        return filters_[std::size_t(band) * 2];
    }
    // The echo buffer's length in samples (frames times channels).
    std::size_t echoSamples() const { return echo_.size(); }

    // In place; does nothing while the rate or the channel count is 0. A
    // buffer may end inside a frame: the next one goes on from there.
    void ProcessSamples(std::int16_t* samples, std::size_t count);
    void ProcessSamples(std::vector<std::int16_t>& samples) { ProcessSamples(samples.data(), samples.size()); }

private:
    struct PhaserStages {
        float lastIn = 0, u[3] = {0, 0, 0}, y[4] = {0, 0, 0, 0};
    };
    void fullSetUp();
    void setUpEcho();
    void setUpPhaser();
    void setUpEqualizer();
    void checkBand(std::int32_t band) const;
    void amplify(std::int16_t* s, std::size_t n) const;
    void echo(std::int16_t* s, std::size_t n);
    void phaser(std::int16_t* s, std::size_t n, std::size_t phase);
    void equalize(std::int16_t* s, std::size_t n, std::size_t phase);

    std::int32_t used_ = 0;
    std::vector<std::int16_t> echo_;
    std::size_t echoPos_ = 0;
    float echoFactor_ = 0;
    std::int32_t echoMs_ = 100;
    float echoAmp_ = 0.4f;
    std::int32_t ampDb_ = 3;
    PhaserStages stages_[2];
    float dmin_ = 0, dmax_ = 0, d_ = 0, step_ = 0, multiplier_ = 0;
    float dry_ = 1.0f, wet_ = 1.0f, feedback_ = 0.5f, sweepRate_ = 1.0f, sweepRange_ = 4.0f, phaserFreq_ = 100.0f;
    std::vector<float> gains_;
    std::vector<float> centres_;
    float bandwidth_ = 0;
    std::vector<IIRFilter> filters_;  // band b, channel c at b * 2 + c
    std::int32_t rate_ = 0;
    std::int16_t chans_ = 0;
    std::size_t phase_ = 0;  // samples into the current frame
};

}  // namespace orv::recorder
