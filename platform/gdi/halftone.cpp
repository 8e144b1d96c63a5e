// Area-averaging stretch (HALFTONE): each destination pixel is the mean of
// the source area under it, every source pixel weighted by the part of it
// that the destination pixel covers; an axis that is enlarged repeats
// pixels instead (the source pixel under the destination pixel's centre).

#include "gdi/gdi.h"
#include "gdi/raster.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace orv::gdi {

namespace {

// The taps of one axis: for destination index i, source indexes
// idx[start[i]] ... with weights; the weights of one index add up to den.
struct Taps {
    std::vector<int> start, idx;
    std::vector<std::uint32_t> weight;
    std::uint64_t den = 1;
};

Taps taps(int d, int s0, int s, int srcLimit)
{
    Taps t;
    t.start.reserve(static_cast<size_t>(d) + 1);
    if (s <= d) {
        // Enlarged (or kept): one source pixel each.
        for (int i = 0; i < d; ++i) {
            t.start.push_back(static_cast<int>(t.idx.size()));
            const long long k = s0 + (2LL * i + 1) * s / (2LL * d);
            t.idx.push_back(static_cast<int>(std::clamp<long long>(k, 0, srcLimit - 1)));
            t.weight.push_back(1);
        }
        t.den = 1;
    } else {
        // Shrunk: in units of 1/d pixel, destination i covers
        // [i s, (i + 1) s) and source pixel k covers [k d, (k + 1) d).
        for (int i = 0; i < d; ++i) {
            t.start.push_back(static_cast<int>(t.idx.size()));
            const long long a = static_cast<long long>(i) * s, b = a + s;
            for (long long k = a / d; k * d < b; ++k) {
                const long long lo = std::max(a, k * d), hi = std::min(b, (k + 1) * d);
                if (hi > lo && s0 + k >= 0 && s0 + k < srcLimit) {
                    t.idx.push_back(static_cast<int>(s0 + k));
                    t.weight.push_back(static_cast<std::uint32_t>(hi - lo));
                }
            }
        }
        t.den = static_cast<std::uint64_t>(s);
    }
    t.start.push_back(static_cast<int>(t.idx.size()));
    return t;
}

} // namespace

bool halftoneBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh)
{
    const Taps tx = taps(w, sx, sw, src.width()), ty = taps(h, sy, sh, src.height());
    // Destination columns and rows inside the picture.
    const int i0 = std::max(0, -x), i1 = std::min(w, dst.width() - x);
    const int j0 = std::max(0, -y), j1 = std::min(h, dst.height() - y);
    if (i0 >= i1 || j0 >= j1)
        return true;
    const std::uint64_t den = tx.den * ty.den;
    const QImage& in = src.image();
    std::vector<QRgb*> out(static_cast<size_t>(dst.height()));
    for (int j = j0; j < j1; ++j)
        out[static_cast<size_t>(y + j)] = dst.scanLine(y + j);

    auto rows = [&](int ja, int jb) {
        const int n = i1 - i0;
        std::vector<std::uint64_t> acc(static_cast<size_t>(n) * 3), line(static_cast<size_t>(n) * 3);
        int lineRow = -1;
        for (int j = ja; j < jb; ++j) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int q = ty.start[j]; q < ty.start[j + 1]; ++q) {
                const int r = ty.idx[static_cast<size_t>(q)];
                if (r != lineRow) {
                    // One source row, averaged across.
                    const auto* s = reinterpret_cast<const QRgb*>(in.constScanLine(r));
                    for (int i = i0; i < i1; ++i) {
                        std::uint64_t cr = 0, cg = 0, cb = 0;
                        for (int p = tx.start[i]; p < tx.start[i + 1]; ++p) {
                            const QRgb v = s[tx.idx[static_cast<size_t>(p)]];
                            const std::uint64_t wgt = tx.weight[static_cast<size_t>(p)];
                            cr += wgt * ((v >> 16) & 0xFF);
                            cg += wgt * ((v >> 8) & 0xFF);
                            cb += wgt * (v & 0xFF);
                        }
                        const size_t o = static_cast<size_t>(i - i0) * 3;
                        line[o] = cr;
                        line[o + 1] = cg;
                        line[o + 2] = cb;
                    }
                    lineRow = r;
                }
                const std::uint64_t wy = ty.weight[static_cast<size_t>(q)];
                for (size_t o = 0; o < acc.size(); ++o)
                    acc[o] += wy * line[o];
            }
            QRgb* d = out[static_cast<size_t>(y + j)] + x;
            for (int i = i0; i < i1; ++i) {
                const size_t o = static_cast<size_t>(i - i0) * 3;
                const auto r = static_cast<QRgb>((acc[o] + den / 2) / den);
                const auto g = static_cast<QRgb>((acc[o + 1] + den / 2) / den);
                const auto b = static_cast<QRgb>((acc[o + 2] + den / 2) / den);
                d[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    };
    const long long area = static_cast<long long>(i1 - i0) * (j1 - j0);
    const int threads = area < (1 << 16) ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int share = (j1 - j0 + threads - 1) / threads;
    std::vector<std::thread> others;
    for (int k = 1; k < threads; ++k) {
        const int a = j0 + k * share, b = std::min(j1, a + share);
        if (a < b)
            others.emplace_back(rows, a, b);
    }
    rows(j0, std::min(j1, j0 + share));
    for (std::thread& t : others)
        t.join();
    return true;
}

} // namespace orv::gdi
