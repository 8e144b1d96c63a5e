#pragma once
// clsFourier: an in-place radix-2 decimation-in-time FFT of N complex values
// (N a power of two), with 1-based inputs stored bit-reversed, an optional
// Blackman window, and a lazy transform run once per batch of inputs at the
// first read of a result. The exponent is positive and nothing is scaled.

#include <chrono>
#include <cstdint>
#include <vector>

namespace orv::recorder {

class clsFourier {
public:
    clsFourier();

    // RecorderError 380 unless N >= 2 is a power of two; all zeros, a
    // transform pending.
    void setNumberOfSamples(std::int32_t n);
    // Indexes 1 to N, else RecorderError 381 (also before a size is set).
    // RealIn clears the imaginary part; without the window it stores v / 2.
    void RealIn(std::int32_t index, double value);
    void ImagIn(std::int32_t index, double value);
    double RealOut(std::int32_t index);
    double ImagOut(std::int32_t index);
    double ComplexOut(std::int32_t index);
    void setWithTimeWindow(bool on) { window_ = on; }
    // Milliseconds the last transform took; 0 before the first.
    float Timing() const { return timingMs_; }
    // How many transforms have run (for checking the once-per-batch rule).
    int transforms() const { return transforms_; }

private:
    std::uint32_t position(std::int32_t index) const;
    std::size_t result(std::int32_t index);
    void transform();

    bool sizeUnset_ = true, pending_ = true, window_ = false;
    std::int32_t last_ = 0, bits_ = 0;
    double pi_, twoPi_;
    std::vector<double> re_, im_;
    float timingMs_ = 0;
    int transforms_ = 0;
};

}  // namespace orv::recorder
