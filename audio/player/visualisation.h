#pragma once
// The visualisation of the player window: style 1, a 120-bar spectrum drawn
// as an 8-bit picture with its own palette from a 2048-sample FFT; styles 2
// to 5, bars cut from a colour strip, driven by levels that rise with a
// 512-sample FFT and fall back one step a tick.

#include "gdi/gdi.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv::player::vis {

// The header and palette of the style-1 picture (SpecInfo).
struct BitmapInfo {
    std::int32_t headerSize = 40, width = 240, height = 120;
    std::int16_t planes = 1, bitCount = 8;
    std::int32_t compression = 0, sizeImage = 0, xPels = 0, yPels = 0, clrUsed = 256, clrImportant = 256;
    std::array<OleColor, 256> palette{}; // as colours (red in the low byte)
};
BitmapInfo SpecInfo();

double Sqrt(double num);

// SpecBits from the 2048-sample FFT (at least 121 values used): 120 rows of
// 240 indexes, bottom row first.
void specBits(const float* specFFT, std::vector<std::uint8_t>& bits);
// SetDIBitsToDevice of the bottom 119 rows, one pixel below the box's top.
void showSpecBits(gdi::Surface& box, const std::vector<std::uint8_t>& bits, const BitmapInfo& info);

// The colour strip (5 x 120): red at the top, yellow, white at the bottom.
gdi::Surface makeVisBar();

// One rise-and-fall step from 256 FFT values (bins 1..255 used).
void stepLevels(const float* fft, float* visFFT, float* levels);
// Styles 2..5 from the 255 levels onto the cleared box.
void DrawVisBars(gdi::Surface& box, const gdi::Surface& visBar, const float* levels, int style);

} // namespace orv::player::vis
