/*
 * No function here keeps state: each takes plain numbers and returns a value, so calls may come in
 * any order. The window functions work in twips, while picsize, rulerMarks and readout stay in
 * frame or view pixels. frameRect and blankWindow undo each other, and picsize decides where the
 * view sits, which is the position readout subtracts from a pointer.
 */
#include "document/view_layout.h"

#include "basic/basic.h"

#include <algorithm>
#include <cmath>

namespace zuvov::layout {

using orv::basic::roundHalfEven;

TwipsRect frameRect(double windowWidth, double windowHeight, bool rulers)
{
    if (rulers)
        return {double(kLeftRulerTwips), double(kTopRulerTwips),
                windowWidth - kLeftRulerTwips - kFrameAcrossTwips,
                windowHeight - kTopRulerTwips - kFrameDownTwips};
    return {0, 0, windowWidth - kFrameAcrossTwips, windowHeight - kFrameDownTwips};
}

// Each side is judged alone. At 15 twips per pixel a 200 x 100 view gives the limits 3120 and
// 2020, so a 5000 x 1500 window becomes 3120 x 1500.
WindowSize fitWindow(double windowWidth, double windowHeight, double viewWidth, double viewHeight,
                     double tppX, double tppY)
{
    WindowSize s{windowWidth, windowHeight};
    const double w = tppX * viewWidth + 120;
    const double h = tppY * viewHeight + 520;
    if (windowWidth > w)
        s.width = w;
    if (windowHeight > h)
        s.height = h;
    return s;
}

WindowSize blankWindow(double viewWidth, double viewHeight, bool rulers, double tppX, double tppY)
{
    WindowSize s{viewWidth * tppX + kFrameAcrossTwips, viewHeight * tppY + kFrameDownTwips};
    if (rulers) {
        s.width += kLeftRulerTwips;
        s.height += kTopRulerTwips;
    }
    return s;
}

namespace {
// Scroll ranges are ints here, not 16-bit: a view far larger than the frame
// still scrolls all the way. Guard against nonsense sizes all the same.
int wholeClamped(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp must come before the cast, because converting a double outside int's range is
    // undefined. Negative values become 0.
    return static_cast<int>(std::clamp(roundHalfEven(v), 0.0, 2.0e9));
}
} // namespace

// With a 500 x 400 frame, an 800 x 600 view and 17-pixel bars, both bars show. Their lengths
// shrink to 483 and 383, so the maxima are 800 - 483 = 317 and 600 - 383 = 217, with large changes
// of 32 and 22.
ScrollLayout picsize(double W, double H, double w, double h, double left, double top, int bar)
{
    ScrollLayout s;
    s.viewLeft = left;
    s.viewTop = top;
    if (w > W) {
        s.hsVisible = true;
        s.hsLeft = 0;
        s.hsTop = H - bar - 2;
        s.hsWidth = W;
        if (s.viewLeft > 0)
            s.viewLeft = 0;
    } else {
        s.viewLeft = std::floor((W - w) / 2);
    }
    if (h > H) {
        s.vsVisible = true;
        s.vsTop = 0;
        s.vsLeft = W - bar;
        s.vsHeight = H;
        if (s.viewTop > 0)
            s.viewTop = 0;
    } else if (static_cast<float>(H) - 13.0f > static_cast<float>(h)) {
        // Centring needs more than 13 spare pixels; with less room the top passed in is kept.
        s.viewTop = std::floor((H - h) / 2);
    }
    if (s.hsVisible && s.vsVisible) {
        // This must happen before the maxima below, which are measured against the shortened bars.
        s.hsWidth -= bar;
        s.vsHeight -= bar;
        s.cornerVisible = true;
        s.cornerTop = s.hsTop;
        s.cornerLeft = s.vsLeft;
    }
    if (s.vsVisible) {
        s.vsMax = wholeClamped(h - s.vsHeight);
        s.vsLargeChange = wholeClamped(s.vsMax / 10.0);
    }
    if (s.hsVisible) {
        s.hsMax = wholeClamped(w - s.hsWidth);
        s.hsLargeChange = wholeClamped(s.hsMax / 10.0);
    }
    return s;
}

RulerMarks rulerMarks(RulerSide side, int length, double factor, double fromPos, double toPos)
{
    RulerMarks m;
    if (!(factor > 0) || length < 0)
        return m;
    const bool top = side == RulerSide::Top;
    // Across the ruler: short and long ticks, and where they end.
    const int shortFrom = top ? 18 : 26;
    const int longFrom = top ? 15 : 23;
    const int end = top ? 23 : 31;
    auto tick = [&](int i, int from, bool red) { m.ticks.push_back({i * factor, from, end, red}); };
    auto label = [&](int n) {
        const QString text = orv::basic::Str(n);
        if (top)
            m.labels.push_back({text, n * factor - (2 * text.size() + 1), 5});
        else
            m.labels.push_back({text, 0, n * factor - 6});
    };

    if (fromPos <= 0 && toPos >= 0)
        m.ticks.push_back({0, top ? 7 : 15, end, true});

    // The range is rounded outwards, then the test on x drops the surplus. At factor 16, positions
    // 100 to 200 give 6 to 13, of which 7 to 12 remain.
    const double first = std::max(1.0, std::floor(fromPos / factor));
    const double last = std::min(double(length), std::ceil(toPos / factor));
    for (double d = first; d <= last; ++d) {
        const int i = static_cast<int>(d);
        const double x = i * factor;
        if (x < fromPos || x > toPos)
            continue;
        const bool at5 = i % 5 == 0, at50 = i % 50 == 0, at100 = i % 100 == 0;
        // At 1:4 and smaller only the hundreds get a tick, and nothing is labelled.
        if (factor > 0.25) {
            if (factor > 5 && !at5)
                tick(i, shortFrom, false);
            if (at5) {
                if (factor > 5) {
                    // The left ruler keeps its fifth-pixel ticks short.
                    tick(i, top ? longFrom : shortFrom, true);
                    if (!at50)
                        label(i);
                } else {
                    tick(i, shortFrom, false);
                }
            }
            if (at50) {
                tick(i, longFrom, true);
                label(i);
            }
        }
        if (at100)
            tick(i, longFrom, true);
    }
    return m;
}

int readout(double framePos, double viewPos, double factor)
{
    if (!(factor > 0))
        return 0;
    // Floor keeps pixels left of the origin negative: frame position 49 with the view at 50 reads
    // -1, not 0.
    const double v = std::floor((framePos - viewPos) / factor);
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace zuvov::layout
