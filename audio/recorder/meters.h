#pragma once
// The computations behind the recorder's live displays: the running mean of
// the level meters (clsSmooth), the three-colour gradient (GradientColor) and
// clsDraw's waveform trace, spectrum bars and falling peaks. Drawing on a
// picture box takes these as they are.

#include "recorder/fourier.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv::recorder {

class clsSmooth {
public:
    void SmoothNew(std::int32_t n);
    void SmoothAdd(float value);
    // The mean of the stored values (not their maximum); 0 with none stored.
    float SmoothGetMax() const;

private:
    std::vector<float> ring_;
    std::size_t pos_ = 0, count_ = 0;
};

// The colour (0x00BBGGRR) that `value` takes on the gradient c1 at 0, c2 at
// max / 2 and c3 at max; components clamped to 0-255, c1 when max is 0.
std::int32_t GradientColor(float max, float value, std::int32_t c1, std::int32_t c2, std::int32_t c3);

struct MeterPoint {
    int x, y;
};

struct MeterRect {
    int left, top, right, bottom;  // right and bottom exclusive
    std::int32_t color;
};

class clsDraw {
public:
    static constexpr int bars = 22;

    // The waveform of `samples` in a box of width x height pixels: the pen
    // starts at the first point, and lines run through the others. Each
    // column shows the mean of its block (at least one sample, never past
    // the buffer's end); a positive mean lies below the middle line.
    static std::vector<MeterPoint> amplitudeTrace(const std::int16_t* samples, std::size_t count, int width,
                                                  int height);

    // Lets the peaks fall and rises them from the spectrum of the first 1024
    // samples; false (nothing drawn, peaks kept) for fewer than 1024.
    bool updatePeaks(const std::int16_t* samples, std::size_t count);
    // The 22 bars as filled rectangles for a box `height` pixels high.
    std::vector<MeterRect> barRects(int height) const;
    const std::array<double, bars>& peaks() const { return peaks_; }

private:
    std::array<double, bars> peaks_{};
    std::unique_ptr<clsFourier> fft_;
};

}  // namespace orv::recorder
