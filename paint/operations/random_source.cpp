#include "operations/random_source.h"

#include <cstdint>

namespace zuvov {

namespace {
// A 24-bit linear congruential generator: cheap enough for two draws per
// pixel of a large picture, and fully determined by its start state.
constexpr std::uint32_t kStart = 0x50000u;
std::uint32_t state = kStart;
} // namespace

constexpr std::uint32_t kMul = 0x43FD43FDu, kAdd = 0xC39EC3u, kMask = 0xFFFFFFu;

unsigned nextRandomBits(RandomState& s)
{
    s = (s * kMul + kAdd) & kMask;
    return s;
}

float Rnd() { return static_cast<float>(nextRandomBits(state)) / 16777216.0f; }

void resetRandom() { state = kStart; }

RandomState randomState() { return state; }
void setRandomState(RandomState s) { state = s & kMask; }

RandomState randomJump(RandomState s, unsigned long long draws)
{
    // The step x -> a x + c, composed with itself by squaring.
    std::uint32_t a = kMul & kMask, c = kAdd, ra = 1, rc = 0;
    while (draws) {
        if (draws & 1) {
            ra = (ra * a) & kMask;
            rc = (rc * a + c) & kMask;
        }
        c = (c * a + c) & kMask;
        a = (a * a) & kMask;
        draws >>= 1;
    }
    return (ra * s + rc) & kMask;
}

} // namespace zuvov
