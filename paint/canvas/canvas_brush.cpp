/*
 * Shifts the colours of a disc of pixels around the pointer, strongest in the middle. Both press
 * and move turn the view position into an image pixel, build the channel deltas from the current
 * settings and stamp straight into the picture, then report the touched box. The split channels
 * pass through the shared ToolState, which keeps the values of the last pixel handled.
 */
#include "canvas/canvas_brush.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "gdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zuvov {

void SplitRGB(orv::OleColor color)
{
    ToolState& ts = toolState();
    ts.SplitRed = std::int32_t(color & 0xFFu);
    ts.SplitGreen = std::int32_t((color >> 8) & 0xFFu);
    ts.SplitBlue = std::int32_t((color >> 16) & 0xFFu);
}

ChannelDeltas brushDeltas(int mode, int i, int red, int green, int blue)
{
    // Mode 1 darkens, modes 2 to 4 raise one channel while lowering the other two by 1, and any
    // mode outside 1 to 5 lightens. In mode 5 a channel of 128 at intensity 10 gives 128 / 255 *
    // 10 = 5.02, so 5.
    switch (mode) {
    case 1: return {-i, -i, -i};
    case 2: return {i, -1, -1};
    case 3: return {-1, i, -1};
    case 4: return {-1, -1, i};
    case 5: {
        auto share = [i](int channel) { return orv::basic::CLng(channel / 255.0 * i); };
        return {share(red), share(green), share(blue)};
    }
    default: return {i, i, i};
    }
}

QRect ColorSpray(orv::gdi::Surface& picture, int cx, int cy, ChannelDeltas d, int radius, int steps)
{
    if (radius < 0 || steps < 1 || picture.isNull())
        return {};
    // The ring that first holds each offset of the disc: the done map of
    // the rings, worked out once per stamp.
    const int side = 2 * radius + 1;
    // Covers offsets from -radius to radius both ways, hence the added radius in each index. A 0
    // marks an offset that no ring holds.
    std::vector<int> ring(size_t(side) * size_t(side), 0);
    int outer = 0;
    for (int g = 1; g <= steps; ++g) {
        // Radius 10 in 5 steps gives rings of radius 2, 4, 6, 8 and 10. The last equals radius, so
        // the indexes stay inside the map.
        const int h = orv::basic::CLng(double(radius) / steps * g);
        outer = std::max(outer, h);
        for (int j = -h; j <= h; ++j)
            for (int i = -h; i <= h; ++i) {
                int& r = ring[size_t(j + radius) * size_t(side) + size_t(i + radius)];
                // Rings grow outwards and the first one to claim an offset keeps it, so
                // overlapping discs do not add up their shifts.
                if (r == 0 && i * i + j * j <= h * h)
                    r = g;
            }
    }
    ToolState& ts = toolState();
    auto clamp = [](std::int32_t v) { return v > 255 ? 255 : (v < 0 ? 0 : v); };
    for (int j = -outer; j <= outer; ++j) {
        const int py = cy + j;
        if (py < 0 || py >= picture.height())
            continue;
        for (int i = -outer; i <= outer; ++i) {
            const int g = ring[size_t(j + radius) * size_t(side) + size_t(i + radius)];
            const int px = cx + i;
            if (g == 0 || px < 0 || px >= picture.width())
                continue;
            SplitRGB(picture.pixel(px, py));
            // The weight falls to 0 at the outermost ring. With 5 steps and a delta of 3 the
            // centre gains 12 and the rim nothing; a single step therefore changes no pixel.
            const int k = steps - g;
            ts.SplitRed = clamp(k * d.red + ts.SplitRed);
            ts.SplitGreen = clamp(k * d.green + ts.SplitGreen);
            ts.SplitBlue = clamp(k * d.blue + ts.SplitBlue);
            picture.setPixel(px, py, orv::RGB(ts.SplitRed, ts.SplitGreen, ts.SplitBlue));
        }
    }
    // The box is not clipped to the picture, so near an edge it can reach past it.
    return QRect(cx - outer, cy - outer, 2 * outer + 1, 2 * outer + 1);
}

namespace {

class ColorShiftTool : public CanvasTool {
public:
    bool tracksChanges() const override { return true; }

    bool press(CanvasContext& c, double x, double y) override
    {
        stamp(c, x, y);
        return true;
    }
    bool move(CanvasContext& c, double x, double y) override
    {
        // Each stamp starts from the pixels as they are now, so overlapping stamps of one stroke
        // build up.
        stamp(c, x, y);
        return true;
    }

private:
    static void stamp(CanvasContext& c, double x, double y)
    {
        // Every setting is read at every stamp.
        const ToolSettings& s = c.settings();
        const ChannelDeltas d =
            brushDeltas(s.brushMode(), s.brushIntensity(), s.txtRed(), s.txtGreen(), s.txtBlue());
        const double f = c.factor();
        // Rounds down before the cast, which alone would turn -0.5 into pixel 0 instead of -1.
        const int cx = int(std::floor(x / f)), cy = int(std::floor(y / f));
        const QRect box = ColorSpray(c.PicMerge().surface(), cx, cy, d, s.brushRadius(), s.brushSteps());
        if (!box.isEmpty())
            c.touched(box);
    }
};

} // namespace

std::unique_ptr<CanvasTool> makeColorShiftTool() { return std::make_unique<ColorShiftTool>(); }

} // namespace zuvov
