#pragma once
// Rounding to the nearest integer, halves to even, without a library call
// per sample (the processor's conversion under the default rounding mode).

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace orv::recorder {

// v must lie within the 32-bit range (callers clamp first).
inline std::int32_t roundEven(float v)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return std::int32_t(std::nearbyint(v));
#endif
}

inline double roundEven(double v)
{
#if defined(__SSE2__)
    if (std::fabs(v) < 4.5e15)
        return double(_mm_cvtsd_si64(_mm_set_sd(v)));
#endif
    return std::nearbyint(v);
}

// A float as a 16-bit sample: saturated, NaN as 0.
inline std::int16_t toInt16(float v)
{
    if (v > 32767.0f)
        return 32767;
    if (v < -32768.0f)
        return -32768;
    if (!(v == v))
        return 0;
    return std::int16_t(roundEven(v));
}

}  // namespace orv::recorder
