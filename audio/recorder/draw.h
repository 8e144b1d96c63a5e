#pragma once
// clsDraw's drawing on picture boxes: the waveform, the spectrum bars and
// filled rectangles, over the computations of recorder/meters.h.

#include "recorder/meters.h"

#include <cstdint>
#include <vector>

namespace orv::gdi {
class DC;
}
namespace orv::forms {
class PictureBox;
}

namespace orv::recorder {

// Fills left..right-1 x top..bottom-1 with a solid colour (0x00BBGGRR).
void DrawRect(gdi::DC& dc, int left, int top, int right, int bottom, std::int32_t color);
// The waveform: black box, white trace.
void DrawAmplitudes(const std::vector<std::int16_t>& samples, forms::PictureBox& box);
// The 22 bars with falling peaks; nothing for fewer than 1024 samples.
void DrawFrequencies(clsDraw& draw, const std::vector<std::int16_t>& samples, forms::PictureBox& box);

}  // namespace orv::recorder
