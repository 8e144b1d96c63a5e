/*
 * Reduces level values and 16-bit samples to the means, points, colours and rectangles that a
 * meter display draws. For the spectrum, updatePeaks first lowers the stored peaks and then raises
 * them from a new block, and barRects reads those peaks without changing them. The waveform trace
 * and the gradient keep no state between calls.
 */
#include "recorder/meters.h"

#include "recorder/rounding.h"

#include <algorithm>
#include <cmath>

namespace orv::recorder {

void clsSmooth::SmoothNew(std::int32_t n)
{
    ring_.assign(std::size_t(std::max(n, 1)), 0.0f);
    pos_ = 0;
    count_ = 0;
}

void clsSmooth::SmoothAdd(float value)
{
    if (ring_.empty())
        SmoothNew(1);
    ring_[pos_] = value;
    ++pos_;
    // The count grows only during the first round. With three slots it reaches 3 on the third add;
    // after that pos_ wraps and never exceeds it, so the mean covers all three slots.
    if (count_ < pos_)
        ++count_;
    if (pos_ >= ring_.size())
        pos_ = 0;
}

float clsSmooth::SmoothGetMax() const
{
    if (count_ == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < count_; ++i)
        sum += ring_[i];
    return sum / float(count_);
}

std::int32_t GradientColor(float max, float value, std::int32_t c1, std::int32_t c2, std::int32_t c3)
{
    auto part = [](std::int32_t c, int k) { return double((c / (k == 0 ? 1 : k == 1 ? 256 : 65536)) & 255); };
    float half = max / 2.0f;
    if (!(half != 0.0f))
        return c1 & 0xFFFFFF;
    std::int32_t from = c1, to = c2;
    float t = value;
    if (value >= half) {
        from = c2;
        to = c3;
        t = value - half;
    }
    std::int32_t rgb[3];
    for (int k = 0; k < 3; ++k) {
        // With max 100 and value 75, half is 50 and t is 25 on the way from c2 to c3, so a
        // component going from 0 to 255 gives 127.5, rounded to 128.
        double v = part(from, k) + (part(to, k) - part(from, k)) / double(half) * double(t);
        rgb[k] = std::int32_t(std::clamp(roundEven(v), 0.0, 255.0));
    }
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

std::vector<MeterPoint> clsDraw::amplitudeTrace(const std::int16_t* s, std::size_t count, int width, int height)
{
    std::vector<MeterPoint> pts;
    int mid = height / 2;
    pts.push_back({0, mid});
    if (count == 0 || width <= 0)
        return pts;
    long step = std::max<long>(1, long(roundEven(double(count - 1) / double(width))));
    int n = width - 3;
    std::size_t pos = 0;
    for (int x = 1; x <= n && pos < count; ++x) {
        std::size_t end = std::min(count, pos + std::size_t(step));
        double sum = 0;
        for (std::size_t i = pos; i < end; ++i)
            sum += s[i];
        double mean = std::clamp(sum / double(step) / 32767.0, -1.0, 1.0);
        // Scaling by mid - 2 leaves a margin: at height 100, means of -1 and 1 land on rows 2 and
        // 98.
        pts.push_back({x, int(roundEven((mid - 2) * mean + mid))});
        pos += std::size_t(step);
    }
    pts.push_back({n + 1, mid});
    pts.push_back({n + 2, mid});
    return pts;
}

bool clsDraw::updatePeaks(const std::int16_t* s, std::size_t count)
{
    if (count < 1024)
        return false;
    if (!fft_) {
        fft_ = std::make_unique<clsFourier>();
        fft_->setNumberOfSamples(1024);
        fft_->setWithTimeWindow(true);
    }
    for (int i = 0; i < 1024; ++i)
        fft_->RealIn(i + 1, s[i]);
    // The fall comes before the comparison with the new spectrum, so a steady tone holds its bar.
    // Without input above it, a full peak needs 15 calls to reach 0.
    for (double& p : peaks_)
        p = std::max(0.0, p - 0.07);
    double m[513];
    for (int k = 0; k <= 512; ++k) {
        double v = fft_->ComplexOut(k + 1) / 256.0 / 32767.0;
        m[k] = std::min(v, 0.2) / 0.2;
    }
    const double twoPi = 8.0 * std::atan(1.0);
    for (int j = 0; j < bars; ++j) {
        double sum = 0;
        for (int k = 4 * j + 1; k <= 4 * j + 4; ++k)
            sum += m[k];
        // Bar 0 sums bins 1 to 4 and bar 21 bins 85 to 88. The weight w is near 1 for the middle
        // bars and small at both ends, so a value can exceed 1 and is capped below.
        double w = (1.0 - std::cos(twoPi * (j + 3) / 25.0)) / 2.0;
        double value = (1.0 + w) * sum / 3.0;
        if (value > peaks_[std::size_t(j)])
            peaks_[std::size_t(j)] = value;
        if (peaks_[std::size_t(j)] > 1.0)
            peaks_[std::size_t(j)] = 1.0;
    }
    return true;
}

std::vector<MeterRect> clsDraw::barRects(int height) const
{
    std::vector<MeterRect> r;
    for (int j = 0; j < bars; ++j) {
        double peak = peaks_[std::size_t(j)];
        // At height 50 a peak of 0 gives top 48, equal to bottom and so an empty bar, while a peak
        // of 1 stops at row 2.
        int top = std::max(2, std::min(height, int(roundEven(height - height * peak))) - 2);
        int bottom = int(roundEven(height - 2.0));
        std::int32_t colour = 255 | std::int32_t(roundEven(peak * 255)) << 8 | 50 << 16;
        r.push_back({4 * j + 4, top, 4 * j + 7, bottom, colour});
    }
    return r;
}

}  // namespace orv::recorder
