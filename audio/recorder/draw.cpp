/*
 * Paints recorded sound on picture boxes: clsDraw turns samples into points or rectangles, and
 * these functions draw them through the box's DC, then refresh the box.
 */
#include "recorder/draw.h"

#include "forms/picture_box.h"
#include "gdi/gdi.h"

namespace orv::recorder {

void DrawRect(gdi::DC& dc, int left, int top, int right, int bottom, std::int32_t color)
{
    // An empty or reversed rectangle draws nothing.
    if (right <= left || bottom <= top)
        return;
    dc.FillRect(QRect(left, top, right - left, bottom - top), OleColor(color));
}

void DrawAmplitudes(const std::vector<std::int16_t>& samples, forms::PictureBox& box)
{
    const int w = box.scaleWidth(), h = box.scaleHeight();
    gdi::DC& dc = box.dc();
    DrawRect(dc, 0, 0, w, h, 0);
    const auto points = clsDraw::amplitudeTrace(samples.data(), samples.size(), w, h);
    // front() needs at least one point; an empty trace leaves the box black.
    if (!points.empty()) {
        dc.setPenColor(0xFFFFFF);
        dc.MoveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            dc.LineTo(points[i].x, points[i].y);
    }
    box.refresh();
}

void DrawFrequencies(clsDraw& draw, const std::vector<std::int16_t>& samples, forms::PictureBox& box)
{
    // Leaves before cls(), so the previous bars stay on screen.
    if (!draw.updatePeaks(samples.data(), samples.size()))
        return;
    box.cls();
    gdi::DC& dc = box.dc();
    for (const MeterRect& r : draw.barRects(box.scaleHeight()))
        DrawRect(dc, r.left, r.top, r.right, r.bottom, r.color);
    box.refresh();
}

}  // namespace orv::recorder
