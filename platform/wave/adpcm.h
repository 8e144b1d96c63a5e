#pragma once
// Block encoders of the two ADPCM codecs in their WAV layouts.

#include <cstddef>
#include <cstdint>

namespace orv::wave::adpcm {

// IMA ADPCM (tag 0x11): per channel a 4-byte header (first sample, step
// index), then 4-bit codes, low nibble first, in groups of 8 samples per
// channel. The step index carries over from one block to the next; a
// negative one (the first block) is chosen from the block's first samples.
int imaSamplesPerBlock(int blockAlign, int channels);
void encodeIma(const std::int16_t* frames, int channels, int samplesPerBlock, int* stepIndex, std::uint8_t* block);

// Microsoft ADPCM (tag 2): predictor indexes, deltas and the first two
// samples of every channel, then 4-bit codes, high nibble first, channels
// alternating. The delta carries over from one block to the next; 0 (the
// first block) is chosen from the block's first samples.
int msSamplesPerBlock(int blockAlign, int channels);
extern const std::int16_t msCoefficients[7][2];
void encodeMs(const std::int16_t* frames, int channels, int samplesPerBlock, int* delta, std::uint8_t* block);

}  // namespace orv::wave::adpcm
