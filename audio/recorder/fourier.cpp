/*
 * Turns a batch of samples into its spectrum inside one pair of arrays. setNumberOfSamples fixes
 * the size, RealIn and ImagIn store each value where the butterflies expect it, and the first read
 * after a write runs transform through result. Inputs and results share re_ and im_, so once a
 * result has been read the inputs are gone and the next batch must supply every sample again.
 */
#include "recorder/fourier.h"

#include "recorder/recorder_error.h"

#include <cmath>

namespace orv::recorder {

namespace {

const char* const badSize = "Number of samples must be a positive value of the form 2 ^ n";
const char* const badIndex = "Index out of range or number of samples unknown";

// The lowest `bits` bits of v in reversed order, by bytes through a table:
// the same as the bit-by-bit loop.
std::uint32_t reverseBits(std::uint32_t v, int bits)
{
    static const auto table = [] {
        std::vector<std::uint8_t> t(256);
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                r |= ((i >> b) & 1) << (7 - b);
            t[std::size_t(i)] = std::uint8_t(r);
        }
        return t;
    }();
    std::uint32_t r = std::uint32_t(table[v & 0xFF]) << 24 | std::uint32_t(table[(v >> 8) & 0xFF]) << 16 |
                      std::uint32_t(table[(v >> 16) & 0xFF]) << 8 | std::uint32_t(table[v >> 24]);
    // A shift by 32 is undefined in C++, so zero bits are handled apart.
    return bits == 0 ? 0 : r >> (32 - bits);
}

}  // namespace

clsFourier::clsFourier() : pi_(4.0 * std::atan(1.0)), twoPi_(8.0 * std::atan(1.0)), re_(1, 0.0), im_(1, 0.0) {}

void clsFourier::setNumberOfSamples(std::int32_t n)
{
    // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4 and is refused.
    if (n < 2 || (n & (n - 1)) != 0)
        throw RecorderError(380, badSize);
    re_.assign(std::size_t(n), 0.0);
    im_.assign(std::size_t(n), 0.0);
    sizeUnset_ = false;
    last_ = n - 1;
    bits_ = int(std::lround(std::log2(double(n))));
    pending_ = true;
}

std::uint32_t clsFourier::position(std::int32_t index) const
{
    if (sizeUnset_ || index < 1 || index > last_ + 1)
        throw RecorderError(381, badIndex);
    return reverseBits(std::uint32_t(index - 1), bits_);
}

// The window is applied on the way in, so it must be switched before the batch is fed. Its factor
// is 0.42 - 0.5 + 0.08 = 0 at both ends and 1 halfway between them.
void clsFourier::RealIn(std::int32_t index, double value)
{
    std::uint32_t p = position(index);
    if (window_) {
        double k = double(index - 1), m = double(last_);
        value *= 0.42 - 0.5 * std::cos(twoPi_ * k / m) + 0.08 * std::cos(2.0 * twoPi_ * k / m);
    } else {
        value /= 2.0;
    }
    re_[p] = value;
    im_[p] = 0.0;
    pending_ = true;
}

// Call it after RealIn for the same index, which would zero the value again. Neither the window
// nor the halving applies here.
void clsFourier::ImagIn(std::int32_t index, double value)
{
    std::uint32_t p = position(index);
    im_[p] = value;
    pending_ = true;
}

std::size_t clsFourier::result(std::int32_t index)
{
    if (sizeUnset_ || index < 1 || index > last_ + 1)
        throw RecorderError(381, badIndex);
    if (pending_) {
        pending_ = false;
        auto t0 = std::chrono::steady_clock::now();
        transform();
        timingMs_ = float(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return std::size_t(index - 1);
}

double clsFourier::RealOut(std::int32_t index) { return re_[result(index)]; }
double clsFourier::ImagOut(std::int32_t index) { return im_[result(index)]; }
double clsFourier::ComplexOut(std::int32_t index)
{
    std::size_t i = result(index);
    return std::sqrt(re_[i] * re_[i] + im_[i] * im_[i]);
}

// Each pass joins pairs of finished half-length transforms, from span 2 up to n; this relies on
// the bit-reversed input order.
void clsFourier::transform()
{
    ++transforms_;
    const std::size_t n = re_.size();
    for (std::size_t span = 2; span <= n; span <<= 1) {
        std::size_t half = span / 2;
        double theta = twoPi_ / double(span);
        double s = std::sin(theta / 2.0);
        // wpr is 1 - cos(theta), written through the half angle to keep its precision when theta
        // is small.
        double wpr = 2.0 * s * s, wpi = std::sin(theta);
        for (std::size_t g = 0; g < n; g += span) {
            double wr = 1.0, wi = 0.0;
            for (std::size_t j = g; j < g + half; ++j) {
                std::size_t k = j + half;
                double tr = wr * re_[k] - wi * im_[k];
                double ti = wr * im_[k] + wi * re_[k];
                re_[k] = re_[j] - tr;
                im_[k] = im_[j] - ti;
                re_[j] += tr;
                im_[j] += ti;
                // Turns w by theta, with the old wr needed for wi. For span 4, wpr and wpi are
                // both 1 and w goes from (1, 0) to (0, 1).
                double old = wr;
                wr = wr - (wpr * wr + wi * wpi);
                wi = wi + old * wpi - wi * wpr;
            }
        }
    }
}

}  // namespace orv::recorder
