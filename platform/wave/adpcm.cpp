/*
 * Packs blocks of interleaved 16-bit samples into two 4-bit formats. Both encoders write the
 * channel headers first, then code each sample as its distance from a predicted one and at once
 * rebuild the value a decoder will get, so that coding errors do not pile up. Blocks must be
 * passed in order with the same step or delta array, the only state that outlives a call. Local
 * state has room for two channels at most.
 */
#include "adpcm.h"

#include <algorithm>
#include <cstdlib>

namespace orv::wave::adpcm {

namespace {

const int imaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                          25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                          88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                          307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                          1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                          3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                          12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int imaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Indexed by the raw nibble, so entries 8 to 15 serve the codes -8 to -1.
const int msAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

void put16(std::uint8_t* p, int v)
{
    p[0] = std::uint8_t(v & 0xFF);
    p[1] = std::uint8_t((v >> 8) & 0xFF);
}

// One IMA code for `sample`, moving the predictor as the decoder will.
int imaCode(int sample, int& pred, int& index)
{
    int step = imaSteps[index];
    int diff = sample - pred;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // delta adds up the same truncated parts as a decoder does. With step 16 and diff 21 it starts
    // at 2, bit 4 makes it 18 and leaves 5, bit 2 (8) does not fit, bit 1 (4) makes it 22: code 5,
    // and the predictor moves by 22.
    int delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        code |= 1;
        delta += step >> 2;
    }
    pred = std::clamp(code & 8 ? pred - delta : pred + delta, -32768, 32767);
    index = std::clamp(index + imaIndexStep[code & 7], 0, 88);
    return code;
}

// The largest step between neighbours among a block's first samples: the
// first block starts its step size from it instead of from the smallest.
int firstSteps(const std::int16_t* f, int chans, int c, int spb)
{
    int most = 0;
    // Looks at eight differences at most; a block of one sample gives 0.
    for (int k = 0; k + 1 < std::min(spb, 9); ++k)
        most = std::max(most, std::abs(f[(k + 1) * chans + c] - f[k * chans + c]));
    return most;
}

}  // namespace

const std::int16_t msCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// The header's sample is the extra 1: 256 bytes mono give 252 * 8 / 4 + 1 = 505.
int imaSamplesPerBlock(int blockAlign, int channels) { return (blockAlign - 4 * channels) * 8 / (4 * channels) + 1; }

// spb - 1 must be a multiple of 8, because the loop codes whole groups and would otherwise read
// past the block's frames.
void encodeIma(const std::int16_t* f, int chans, int spb, int* stepIndex, std::uint8_t* out)
{
    int pred[2], index[2];
    for (int c = 0; c < chans; ++c) {
        if (stepIndex[c] < 0) {
            // A largest difference of 100 wants step 50, which is index 20.
            int want = firstSteps(f, chans, c, spb) / 2;
            stepIndex[c] = 0;
            while (stepIndex[c] < 88 && imaSteps[stepIndex[c]] < want)
                ++stepIndex[c];
        }
        pred[c] = f[c];
        index[c] = stepIndex[c];
        put16(out + 4 * c, pred[c]);
        out[4 * c + 2] = std::uint8_t(index[c]);
        out[4 * c + 3] = 0;
    }
    std::uint8_t* p = out + 4 * chans;
    // Samples 1 .. spb-1 in groups of 8 per channel.
    for (int g = 1; g < spb; g += 8) {
        for (int c = 0; c < chans; ++c) {
            for (int k = 0; k < 8; k += 2) {
                int lo = imaCode(f[(g + k) * chans + c], pred[c], index[c]);
                int hi = imaCode(f[(g + k + 1) * chans + c], pred[c], index[c]);
                *p++ = std::uint8_t(lo | hi << 4);
            }
        }
    }
    for (int c = 0; c < chans; ++c)
        stepIndex[c] = index[c];
}

// The header holds two samples: 256 bytes mono give 249 * 8 / 4 + 2 = 500.
int msSamplesPerBlock(int blockAlign, int channels) { return (blockAlign - 7 * channels) * 8 / (4 * channels) + 2; }

void encodeMs(const std::int16_t* f, int chans, int spb, int* delta, std::uint8_t* out)
{
    // Predictor 0 (the previous sample) for every block; the deltas carry on.
    int s1[2], s2[2];
    std::uint8_t* p = out;
    for (int c = 0; c < chans; ++c)
        *p++ = 0;
    for (int c = 0; c < chans; ++c) {
        if (delta[c] <= 0)
            delta[c] = firstSteps(f, chans, c, spb) / 4;
        // The floor of 16 also keeps the division below from meeting a zero delta.
        delta[c] = std::max(delta[c], 16);
        put16(p, delta[c]);
        p += 2;
    }
    for (int c = 0; c < chans; ++c) {
        s2[c] = f[c];
        s1[c] = f[chans + c];
        put16(p, s1[c]);
        p += 2;
    }
    for (int c = 0; c < chans; ++c) {
        put16(p, s2[c]);
        p += 2;
    }
    const int c1 = msCoefficients[0][0], c2 = msCoefficients[0][1];
    int nibbleAt = 0;
    for (int i = 2; i < spb; ++i) {
        for (int c = 0; c < chans; ++c) {
            int predicted = (s1[c] * c1 + s2[c] * c2) >> 8;
            int err = f[i * chans + c] - predicted;
            // Half a delta with the sign of err makes the truncating division round to nearest:
            // err -30 with delta 16 gives -38 / 16 = -2.
            int bias = err >= 0 ? delta[c] / 2 : -delta[c] / 2;
            int code = std::clamp((err + bias) / delta[c], -8, 7);
            int value = std::clamp(predicted + code * delta[c], -32768, 32767);
            s2[c] = s1[c];
            s1[c] = value;
            int nibble = code & 0x0F;
            delta[c] = std::max(16, (msAdaptation[nibble] * delta[c]) >> 8);
            // The high nibble overwrites the byte, so the block needs no clearing beforehand.
            if (nibbleAt++ % 2 == 0)
                *p = std::uint8_t(nibble << 4);
            else
                *p++ |= std::uint8_t(nibble);
        }
    }
}

}  // namespace orv::wave::adpcm
