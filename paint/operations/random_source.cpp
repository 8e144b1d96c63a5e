#include "operations/random_source.h"

#include <cstdint>

namespace zuvov {

namespace {
// A 24-bit linear congruential generator: cheap enough for two draws per
// pixel of a large picture, and fully determined by its start state.
constexpr std::uint32_t kStart = 0x50000u;
std::uint32_t state = kStart;
} // namespace

float Rnd()
{
    state = (state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state) / 16777216.0f;
}

void resetRandom() { state = kStart; }

} // namespace zuvov
