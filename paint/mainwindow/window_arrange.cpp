/*
 * Computes window rectangles from counts, sizes and an area, without touching a window. Tiling
 * splits the area into lanes and each lane into cells, while cascading walks an offset down the
 * diagonal; both return an empty list for an empty area.
 */
#include "mainwindow/window_arrange.h"

#include <algorithm>
#include <cmath>

namespace zuvov {

QList<QRect> tileRects(int count, const QRect& area, bool vertical)
{
    QList<QRect> out;
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return out;
    const int lanes = count <= 3 ? count : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    // Across the lanes: columns for vertical tiling, rows for horizontal.
    const int across = vertical ? area.width() : area.height();
    const int along = vertical ? area.height() : area.width();
    // The remainder goes to the last lanes, one window each: 5 windows make 3 lanes holding 1, 2
    // and 2.
    const int base = count / lanes, extra = count % lanes;
    for (int lane = 0; lane < lanes; ++lane) {
        // Each lane ends where the next begins, so rounding leaves no gap: 100 pixels in 3 lanes
        // split at 0, 33, 66 and 100.
        const int a0 = across * lane / lanes, a1 = across * (lane + 1) / lanes;
        const int inLane = base + (lane >= lanes - extra ? 1 : 0);
        for (int k = 0; k < inLane; ++k) {
            const int b0 = along * k / inLane, b1 = along * (k + 1) / inLane;
            if (vertical)
                out.append(QRect(area.left() + a0, area.top() + b0, a1 - a0, b1 - b0));
            else
                out.append(QRect(area.left() + b0, area.top() + a0, b1 - b0, a1 - a0));
        }
    }
    return out;
}

QList<QRect> cascadeRects(const QList<QSize>& sizes, const QRect& area, int step, int minimum)
{
    QList<QRect> out;
    if (area.width() <= 0 || area.height() <= 0)
        return out;
    step = std::max(step, 1);
    int offset = 0;
    for (const QSize& size : sizes) {
        if (offset > 0 && (area.width() - offset < minimum || area.height() - offset < minimum))
            offset = 0;
        // The lower bound is cut to the room left, because std::clamp needs a low bound no greater
        // than the high one.
        const int w = std::clamp(size.width(), std::min(minimum, area.width() - offset), area.width() - offset);
        const int h = std::clamp(size.height(), std::min(minimum, area.height() - offset), area.height() - offset);
        out.append(QRect(area.left() + offset, area.top() + offset, w, h));
        offset += step;
    }
    return out;
}

} // namespace zuvov
