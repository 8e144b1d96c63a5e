// Picture-sized fills and transfers next to a plain memcpy of the same bytes.
// items_per_second is pixels per second; bytes_per_second counts 4 bytes per
// pixel written, so the memcpy rows read directly as the ceiling.

#include "gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace orv;
using namespace orv::gdi;

namespace {

void count(benchmark::State& state, long long pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void memcpyPixels(benchmark::State& state, long long pixels)
{
    std::vector<std::uint32_t> a(static_cast<size_t>(pixels), 0x11223344u), b(static_cast<size_t>(pixels));
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), b.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    count(state, pixels);
}

void BM_Memcpy_4000x4000(benchmark::State& state) { memcpyPixels(state, 4000LL * 4000); }
void BM_Memcpy_4000x3000(benchmark::State& state) { memcpyPixels(state, 4000LL * 3000); }
void BM_Memcpy_1920x1080(benchmark::State& state) { memcpyPixels(state, 1920LL * 1080); }

void BM_ExtFloodFill_4000x4000(benchmark::State& state)
{
    Surface s(4000, 4000, RGB(255, 255, 255));
    OleColor from = RGB(255, 255, 255), to = RGB(200, 10, 10);
    for (auto _ : state) {
        // Each round fills the whole area back to the other colour.
        benchmark::DoNotOptimize(floodFill(s, 1234, 2345, from, FLOODFILLSURFACE, to));
        std::swap(from, to);
    }
    count(state, 4000LL * 4000);
}

void BM_BitBlt_SRCCOPY_4000x3000(benchmark::State& state)
{
    const Surface src(4000, 3000, RGB(1, 2, 3));
    Surface dst(4000, 3000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bitBlt(dst, 0, 0, 4000, 3000, &src, 0, 0, SRCCOPY));
        benchmark::ClobberMemory();
    }
    count(state, 4000LL * 3000);
}

// A 4000 x 3000 picture with detail in every pixel, shown in a 1920 x 1080 view.
const Surface& picture()
{
    static const Surface s = [] {
        Surface p(4000, 3000);
        for (int y = 0; y < p.height(); ++y) {
            QRgb* row = p.scanLine(y);
            for (int x = 0; x < p.width(); ++x)
                row[x] = 0xFF000000u | static_cast<QRgb>((x * 2654435761u) ^ (y * 40503u));
        }
        return p;
    }();
    return s;
}

void viewStretch(benchmark::State& state, double sx, double sy, double sw, double sh)
{
    const Surface& src = picture();
    Surface view(1920, 1080);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stretchBltF(view, 0, 0, 1920, 1080, src, sx, sy, sw, sh, SRCCOPY, COLORONCOLOR));
        benchmark::ClobberMemory();
    }
    count(state, 1920LL * 1080);
}

// 1:2 - the view shows 3840 x 2160 picture pixels.
void BM_StretchBlt_View_1to2(benchmark::State& state) { viewStretch(state, 0, 0, 3840, 2160); }
// 16:1 - only the visible 120 x 67.5 picture pixels are painted.
void BM_StretchBlt_View_16to1(benchmark::State& state) { viewStretch(state, 1000.25, 800.5, 120, 67.5); }
void BM_StretchBlt_View_1to1(benchmark::State& state) { viewStretch(state, 100, 100, 1920, 1080); }

} // namespace

BENCHMARK(BM_Memcpy_4000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtFloodFill_4000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitBlt_SRCCOPY_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt_View_1to1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt_View_1to2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt_View_16to1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
