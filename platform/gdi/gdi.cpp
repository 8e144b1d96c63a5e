// Surface, pixel sets, and the DC's line, shape and text drawing.

#include "gdi/gdi.h"
#include "gdi/raster.h"

#include "basic/basic.h"
#include "units/units.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orv::gdi {

using detail::Coverage;

// ---------------------------------------------------------------- Surface

QRgb Surface::toNative(OleColor c)
{
    // Format_RGB32 expects the top byte to be 0xFF, so it is set here whatever toQRgb returns.
    return toQRgb(c) | 0xFF000000u;
}

Surface::Surface(int width, int height, OleColor fillColor)
{
    // A size of zero or less, or a failed allocation, leaves the image null; callers test isNull()
    // for that.
    if (width > 0 && height > 0) {
        img_ = QImage(width, height, QImage::Format_RGB32);
        if (!img_.isNull())
            img_.fill(toNative(fillColor));
    }
}

Surface::Surface(const QImage& image)
{
    setImage(image);
}

void Surface::setImage(const QImage& image)
{
    if (image.isNull()) {
        img_ = QImage();
        return;
    }
    if (image.format() == QImage::Format_RGB32) {
        // QImage shares pixel data on assignment, so no pixels are copied here; a later non-const
        // access to the rows detaches the two images.
        img_ = image;
        return;
    }
    if (image.hasAlphaChannel()) {
        // Transparent parts come out black, as when a picture with alpha is
        // drawn onto a black device.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(0xFF000000u);
        QPainter p(&opaque);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, image);
        // Ending the painter first lets img_ share the pixels, since QImage makes a deep copy of
        // an image that is still being painted on.
        p.end();
        img_ = opaque;
    } else {
        img_ = image.convertToFormat(QImage::Format_RGB32);
    }
}

void Surface::resize(int width, int height, OleColor fillColor)
{
    // Builds the new picture filled with fillColor, then copies the overlap from the top-left
    // corner. Going from 10 x 10 to 20 x 5 copies 10 pixels on each of 5 rows; the right half
    // keeps fillColor. A size that is not positive leaves the surface null.
    Surface next(width, height, fillColor);
    if (!next.isNull() && !isNull()) {
        const int w = std::min(width, this->width());
        const int h = std::min(height, this->height());
        for (int y = 0; y < h; ++y)
            std::copy_n(constScanLine(y), w, next.scanLine(y));
    }
    img_ = next.img_;
}

void Surface::fill(OleColor c)
{
    if (!img_.isNull())
        img_.fill(toNative(c));
}

bool Surface::setPixel(int x, int y, OleColor c)
{
    if (!contains(x, y))
        return false;
    scanLine(y)[x] = toNative(c);
    return true;
}

// ---------------------------------------------------------------- Coverage

namespace detail {

// Gives the rows of a round dot of diameter w as offsets from the pen position, computed once per
// width. The returned reference stays valid after the lock is released, because std::map does not
// move its nodes and no entry is erased here.
const std::vector<DotRow>& dotShape(int w)
{
    static std::mutex lock;
    static std::map<int, std::vector<DotRow>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(w);
    if (it != cache.end())
        return it->second;
    std::vector<DotRow> rows;
    const double c = (w - 1) / 2.0;
    const double r2 = (w / 2.0) * (w / 2.0) + 1e-9;
    // For even widths the centre falls between pixels, so the dot reaches one pixel further right
    // and down: w = 4 covers offsets -1 to 2.
    const int origin = (w - 1) / 2;
    for (int j = 0; j < w; ++j) {
        const double dy = j - c;
        int first = -1, last = -1;
        for (int i = 0; i < w; ++i) {
            const double dx = i - c;
            // Tests pixel centres against the radius. For w = 4 the corner gives 2.25 + 2.25 =
            // 4.5, above 4, so the top row keeps only its two middle pixels.
            if (dx * dx + dy * dy <= r2) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // A disc row has no gaps, so its first and last pixels describe it. The stored end is
        // exclusive, hence the + 1.
        if (first >= 0)
            rows.push_back({j - origin, first - origin, last - origin + 1});
    }
    return cache.emplace(w, std::move(rows)).first->second;
}

void Coverage::addDot(int x, int y, int w)
{
    if (w <= 1) {
        addPixel(x, y);
        return;
    }
    for (const DotRow& r : dotShape(w))
        addSpan(y + r.dy, x + r.x0, x + r.x1);
}

// Sorts each row's spans and joins those that overlap or touch: [0,3), [3,5) and [4,9) become
// [0,9). Afterwards no pixel is covered twice, which paint needs for raster operations that read
// the destination.
void Coverage::normalize()
{
    if (normal_)
        return;
    for (auto& [y, spans] : rows_) {
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        std::vector<Span> merged;
        merged.reserve(spans.size());
        for (const Span& s : spans) {
            if (!merged.empty() && s.x0 <= merged.back().x1)
                merged.back().x1 = std::max(merged.back().x1, s.x1);
            else
                merged.push_back(s);
        }
        spans.swap(merged);
    }
    normal_ = true;
}

// Removes the other set's pixels from this one. `other` must already be normalized, as it is const
// here and the cuts are applied from left to right; a cut out of order could lie behind s.x0 and
// be passed over.
void Coverage::subtract(const Coverage& other)
{
    normalize();
    for (auto it = rows_.begin(); it != rows_.end();) {
        auto found = other.rows_.find(it->first);
        if (found == other.rows_.end()) {
            ++it;
            continue;
        }
        std::vector<Span> out;
        for (Span s : it->second) {
            for (const Span& cut : found->second) {
                if (cut.x1 <= s.x0 || cut.x0 >= s.x1)
                    continue;
                // Keeps the piece before the cut and goes on with the rest. [0,10) minus [2,4) and
                // [6,7) gives [0,2), [4,6) and, after the loop, [7,10). The pieces come out sorted
                // and disjoint, so the set stays normalized.
                if (cut.x0 > s.x0)
                    out.push_back({s.x0, cut.x0});
                s.x0 = cut.x1;
                if (s.x0 >= s.x1)
                    break;
            }
            if (s.x0 < s.x1)
                out.push_back(s);
        }
        // Rows that become empty are dropped; erase returns the next row, so the iterator must not
        // be advanced as well.
        if (out.empty())
            it = rows_.erase(it);
        else {
            it->second.swap(out);
            ++it;
        }
    }
}

bool Coverage::contains(int x, int y) const
{
    auto it = rows_.find(y);
    if (it == rows_.end())
        return false;
    // Looks at the spans one by one and does not rely on their order, so it works before
    // normalize() too.
    return std::any_of(it->second.begin(), it->second.end(),
                       [x](const Span& s) { return x >= s.x0 && x < s.x1; });
}

void Coverage::paint(Surface& s, int rop2, OleColor c)
{
    if (s.isNull() || rop2 == R2_NOP)
        return;
    // Each pixel must be combined with the pen exactly once. With an inverting operation, a pixel
    // in two overlapping spans would be flipped back.
    normalize();
    const QRgb pen = Surface::toNative(c);
    const int w = s.width(), h = s.height();
    // Rows are ordered by y, so the walk starts at the first row that is not negative and ends at
    // the surface height.
    for (auto it = rows_.lower_bound(0); it != rows_.end() && it->first < h; ++it) {
        QRgb* row = s.scanLine(it->first);
        for (const Span& span : it->second) {
            const int x0 = std::max(span.x0, 0);
            const int x1 = std::min(span.x1, w);
            if (x0 >= x1)
                continue;
            // Copying does not depend on the old pixel, so the whole span can be filled without
            // reading it.
            if (rop2 == R2_COPYPEN) {
                std::fill(row + x0, row + x1, pen);
            } else {
                for (int x = x0; x < x1; ++x)
                    row[x] = applyRop2(rop2, pen, row[x]);
            }
        }
    }
}

} // namespace detail

// ---------------------------------------------------------------- helpers

namespace {

// Coordinates beyond this are clamped: far outside every picture, and small
// enough that a line walk stays bounded.
constexpr int kCoordLimit = 1 << 22;

int clampCoord(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit));
}

int toPixel(double v)
{
    // Infinities go to the matching limit; NaN fails v > 0 and so goes to the negative limit.
    if (!std::isfinite(v))
        return v > 0 ? kCoordLimit : -kCoordLimit;
    return basic::toIntClamped(v, -kCoordLimit, kCoordLimit);
}

// Adds a pen's pixels along an ordered pixel path: a dot per pixel for wide
// pens, the dash pattern for 1-pixel pens.
class PenPlotter {
public:
    // The tables alternate drawn and skipped lengths, beginning with a drawn one: PS_DASH is 18
    // pixels on, 6 off. They apply to 1-pixel pens only; a wider pen keeps pattern_ null and draws
    // solid whatever its dash style. `out` is held by reference and must outlive the plotter.
    PenPlotter(const Pen& pen, Coverage& out) : out_(out), width_(std::max(pen.width, 1)), style_(pen.style)
    {
        static const int dash[] = {18, 6};
        static const int dot[] = {3, 3};
        static const int dashDot[] = {9, 6, 3, 6};
        static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
        if (width_ == 1) {
            switch (style_) {
            case PS_DASH: pattern_ = dash; count_ = 2; break;
            case PS_DOT: pattern_ = dot; count_ = 2; break;
            case PS_DASHDOT: pattern_ = dashDot; count_ = 4; break;
            case PS_DASHDOTDOT: pattern_ = dashDotDot; count_ = 6; break;
            default: break;
            }
        }
        if (pattern_)
            left_ = pattern_[0];
    }
    // Advances the dash pattern over n pixels that are not drawn.
    void skip(long long n)
    {
        if (!pattern_ || n <= 0)
            return;
        long long period = 0;
        for (int i = 0; i < count_; ++i)
            period += pattern_[i];
        // Whole periods leave the pattern where it was, so only the remainder is stepped. For
        // PS_DASH the period is 24, and skipping 50 pixels takes 2 steps.
        for (long long k = n % period; k > 0; --k) {
            if (--left_ == 0) {
                index_ = (index_ + 1) % count_;
                left_ = pattern_[index_];
            }
        }
    }
    void plot(int x, int y)
    {
        if (style_ == PS_NULL)
            return;
        if (!pattern_) {
            out_.addDot(x, y, width_);
            return;
        }
        // Even entries are drawn and odd ones are gaps. The count below goes down in both cases,
        // so plot must be called for every pixel of the path, in path order.
        if ((index_ & 1) == 0)
            out_.addPixel(x, y);
        if (--left_ == 0) {
            index_ = (index_ + 1) % count_;
            left_ = pattern_[index_];
        }
    }
    int width() const { return width_; }

private:
    Coverage& out_;
    int width_;
    PenStyle style_;
    // Null means a solid line; otherwise it points to one of the constructor's static tables.
    const int* pattern_ = nullptr;
    int count_ = 0;
    int index_ = 0;
    // Pixels left in the current pattern entry, at least 1 between calls while a pattern is set.
    int left_ = 0;
};

// Plots a straight line, optionally without its last or first pixel. Leaving out the end lets
// joined lines share no pixel; skipStart does the same for a line whose start has already been
// drawn.
void addSegment(PenPlotter& pen, int x0, int y0, int x1, int y1, bool includeEnd, bool skipStart = false)
{
    if (pen.width() > 1)
        includeEnd = true; // round caps at both ends
    // A line of no length consists only of its end pixel. A wide pen still leaves a dot, because
    // includeEnd was set just above.
    if (!includeEnd && x0 == x1 && y0 == y1)
        return;
    bool first = true;
    detail::bresenham(x0, y0, x1, y1, [&](int x, int y) {
        const bool start = first;
        first = false;
        if (!includeEnd && x == x1 && y == y1)
            return;
        // A skipped start does not reach plot, so it does not advance the dash pattern either.
        if (start && skipStart)
            return;
        pen.plot(x, y);
    });
}

// Outline through the corners (l, t) and (r, b), both included, walked
// clockwise from the top-left corner. Stretches far outside the picture only
// advance the dash pattern.
void addBoxPath(PenPlotter& pen, int l, int t, int r, int b, const Surface* surface)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // A flat box is a single line or point; walking four sides would pass over its pixels twice
    // and use up the dash pattern too fast.
    if (l == r || t == b) {
        addSegment(pen, l, t, r, b, true);
        return;
    }
    // Margin around the picture within which pixels are still plotted, since a wide dot centred
    // outside can reach in.
    const long long m = pen.width() + 1;
    const long long W = surface ? surface->width() : 0, H = surface ? surface->height() : 0;
    // Pixels from `from` to `to` (inclusive, either direction) along one edge.
    auto run = [&](long long from, long long to, long long fixed, bool horizontal) {
        const long long step = to >= from ? 1 : -1;
        const long long count = (to - from) * step + 1;
        const long long limit = horizontal ? W : H;
        const long long fixedLimit = horizontal ? H : W;
        // The edge lies wholly beyond the margin: nothing is drawn, but the dashes on the
        // following edges must start as if it had been.
        if (fixed < -m || fixed >= fixedLimit + m) {
            pen.skip(count);
            return;
        }
        long long lo = std::max<long long>(std::min(from, to), -m);
        long long hi = std::min<long long>(std::max(from, to), limit + m);
        if (lo > hi) {
            pen.skip(count);
            return;
        }
        // Clips the run but keeps its direction and dash phase. With a 1-pixel pen (m = 2) and a
        // width of 30, a run from -100 to 50 skips 98 pixels, plots -2 to 32, then skips 18, which
        // adds up to its 151 pixels.
        const long long first = step > 0 ? lo : hi, last = step > 0 ? hi : lo;
        pen.skip((first - from) * step);
        for (long long v = first; v != last + step; v += step) {
            if (horizontal)
                pen.plot(static_cast<int>(v), static_cast<int>(fixed));
            else
                pen.plot(static_cast<int>(fixed), static_cast<int>(v));
        }
        pen.skip((to - last) * step);
    };
    // Each edge starts one pixel after the previous one ended, so each corner is visited once. A
    // box from (0, 0) to (3, 2) takes 4 + 2 + 3 + 1 = 10 pixels.
    run(l, r, t, true);
    run(t + 1, b, r, false);
    run(r - 1, l, b, true);
    // A box two rows high has no left pixels between its corners. Without this test, run would
    // take the reversed ends as a walk the other way and plot both corners again.
    if (b - 1 >= t + 1)
        run(b - 1, t + 1, l, false);
}

// Row j (0-based) of the ellipse filling a w x h box: [x0, x1) from the box's
// left. Pixel centres inside the ellipse inscribed in the box, at least the
// middle pixel(s) of every row.
std::pair<int, int> ellipseRow(int j, int w, int h)
{
    const double rx = w / 2.0, ry = h / 2.0;
    // Measures from the middle of the pixel row. In a 4 x 4 box, row 0 has dy = -1.5 and a
    // half-width of about 1.32, which gives [1, 3); row 1 gives [0, 4).
    const double dy = (j + 0.5) - ry;
    const double v = 1.0 - (dy / ry) * (dy / ry);
    const double hw = rx * std::sqrt(std::max(v, 0.0));
    int x0 = static_cast<int>(std::ceil(rx - hw - 0.5));
    int x1 = static_cast<int>(std::floor(rx + hw - 0.5)) + 1;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    // In very flat or narrow shapes a row may contain no pixel centre. The middle is used instead:
    // one pixel for odd w, two for even, so w = 4 gives [1, 3).
    if (x1 <= x0) {
        x0 = (w - 1) / 2;
        x1 = w - x0;
    }
    return {x0, x1};
}

void normaliseBox(int& l, int& t, int& r, int& b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
}

QFont deviceFont(const QFont& f)
{
    QFont font = f;
    // A font set in points reports a pixel size of -1 and is converted here; 8.25 points stands in
    // when it has no point size either. At 15 twips per pixel, 8.25 points is 165 twips, or 11
    // pixels.
    if (font.pixelSize() <= 0) {
        const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 8.25;
        // 1 point = 20 twips.
        const int px = std::max(1, basic::toIntClamped(pt * 20.0 / units::twipsPerPixelY(), 1, 4096));
        font.setPixelSize(px);
    }
    // Measuring and drawing both go through this function, so text extents match what TextOut
    // paints.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return font;
}

} // namespace

// Shared by the DC's figures: pen and brush sets painted once each.
struct Raster {
    static void shape(DC& dc, Coverage& inside, Coverage& penCov, OleColor penColor)
    {
        if (!dc.surface_)
            return;
        // subtract needs its argument normalized. The brush is then painted only where the pen is
        // not, so each pixel of the figure goes through the raster operation once. With a PS_NULL
        // pen the set is empty and the brush covers the whole shape.
        penCov.normalize();
        if (dc.brush_.style == BS_SOLID) {
            inside.subtract(penCov);
            inside.paint(*dc.surface_, dc.rop2_, dc.brush_.color);
        }
        penCov.paint(*dc.surface_, dc.rop2_, penColor);
    }

    static void ellipse(DC& dc, int l, int t, int r, int b, OleColor penColor)
    {
        normaliseBox(l, t, r, b);
        const int w = r - l, h = b - t;
        if (w <= 0 || h <= 0 || !dc.surface_)
            return;
        const int limit = dc.surface_->height();
        Coverage inside(dc.surface_), penCov(dc.surface_);
        PenPlotter pen(dc.pen_, penCov);
        const int margin = pen.width();
        // Only rows near the picture matter; a wide pen reaches `margin` rows.
        const int j0 = std::max(0, -t - margin - 1);
        const int j1 = std::min(h, limit - t + margin + 1);
        // Rows outside the shape count as empty, which makes the whole top and bottom rows part of
        // the outline.
        auto rowAt = [&](int j) { return j < 0 || j >= h ? std::pair<int, int>{0, 0} : ellipseRow(j, w, h); };
        for (int j = j0; j < j1; ++j) {
            const auto [x0, x1] = rowAt(j);
            const int y = t + j;
            inside.addSpan(y, l + x0, l + x1);
            // Boundary: row pixels without a 4-neighbour inside the shape.
            const auto up = rowAt(j - 1);
            const auto down = rowAt(j + 1);
            // [i0, i1) are the pixels with all four neighbours inside the shape; the rest of the
            // row is outline. In a 4 x 4 circle, row 1 spans [0, 4) below a row of [1, 3), so i0 =
            // 1 and i1 = 3, and pixels 0 and 3 are plotted.
            int i0 = std::max({x0 + 1, up.first, down.first});
            int i1 = std::min({x1 - 1, up.second, down.second});
            // Without interior pixels both limits move to the row's end: the first loop below then
            // plots the whole row and the second nothing.
            if (up.second <= up.first || down.second <= down.first || i1 <= i0) {
                i0 = x1;
                i1 = x1;
            }
            // Columns beyond the pen's reach of the picture need no plotting.
            const int c0 = static_cast<int>(std::max<long long>(0, -static_cast<long long>(l) - margin - 1));
            const int c1 = static_cast<int>(
                std::min<long long>(w, static_cast<long long>(dc.surface_->width()) - l + margin + 1));
            for (int x = std::max(x0, c0); x < std::min(i0, c1); ++x)
                pen.plot(l + x, y);
            for (int x = std::max({i1, i0, c0}); x < std::min(x1, c1); ++x)
                pen.plot(l + x, y);
        }
        shape(dc, inside, penCov, penColor);
    }
};

// ---------------------------------------------------------------- DC state

int DC::SetROP2(int mode)
{
    // An unknown mode changes nothing and returns 0 instead of the old mode.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int old = rop2_;
    rop2_ = mode;
    chainable_ = false;
    return old;
}

StretchMode DC::SetStretchBltMode(StretchMode m)
{
    // The old mode is returned even when `m` is not accepted, so the result does not show whether
    // the change took place.
    const StretchMode old = stretchMode_;
    if (m == BLACKONWHITE || m == WHITEONBLACK || m == COLORONCOLOR || m == HALFTONE)
        stretchMode_ = m;
    return old;
}

// ---------------------------------------------------------------- DC calls

QPoint DC::MoveTo(int x, int y)
{
    const QPoint old = cur_;
    cur_ = QPoint(clampCoord(x), clampCoord(y));
    // The position is held twice, as whole pixels for LineTo and as doubles for Print; both must
    // change together.
    curX_ = cur_.x();
    curY_ = cur_.y();
    return old;
}

bool DC::LineTo(int x, int y)
{
    chainable_ = false;
    const QPoint end(clampCoord(x), clampCoord(y));
    if (surface_) {
        Coverage cov(surface_);
        PenPlotter pen(pen_, cov);
        // The end pixel is left out for a 1-pixel pen, so a following LineTo from there draws it
        // once as its own start.
        addSegment(pen, cur_.x(), cur_.y(), end.x(), end.y(), false);
        cov.paint(*surface_, rop2_, pen_.color);
    }
    // The position moves even without a surface; only the return value tells that nothing was
    // drawn.
    cur_ = end;
    curX_ = end.x();
    curY_ = end.y();
    return surface_ != nullptr;
}

OleColor DC::GetPixel(int x, int y) const
{
    return surface_ ? surface_->pixel(x, y) : CLR_INVALID;
}

OleColor DC::SetPixel(int x, int y, OleColor c)
{
    if (!surface_ || !surface_->setPixel(x, y, c))
        return CLR_INVALID;
    // Returns the colour read back from the surface, not the argument.
    return surface_->pixel(x, y);
}

bool DC::Rectangle(int left, int top, int right, int bottom)
{
    chainable_ = false;
    if (!surface_)
        return false;
    int l = clampCoord(left), t = clampCoord(top), r = clampCoord(right), b = clampCoord(bottom);
    normaliseBox(l, t, r, b);
    if (r <= l || b <= t)
        return true;
    const int limit = surface_->height();
    Coverage inside(surface_), penCov(surface_);
    // Only rows on or next to the picture are added, which bounds the loop for very tall boxes.
    const int y0 = std::max(t, -1), y1 = std::min(b, limit + 1);
    for (int y = y0; y < y1; ++y)
        inside.addSpan(y, l, r);
    PenPlotter pen(pen_, penCov);
    // Right and bottom are exclusive here but inclusive in addBoxPath: Rectangle(0, 0, 4, 3) is
    // outlined through (3, 2).
    addBoxPath(pen, l, t, r - 1, b - 1, surface_);
    Raster::shape(*this, inside, penCov, pen_.color);
    return true;
}

bool DC::Ellipse(int left, int top, int right, int bottom)
{
    chainable_ = false;
    if (!surface_)
        return false;
    Raster::ellipse(*this, clampCoord(left), clampCoord(top), clampCoord(right), clampCoord(bottom), pen_.color);
    return true;
}

bool DC::FillRect(const QRect& r, OleColor c) const
{
    if (!surface_)
        return false;
    // Clipping comes before any row access. The fill stores the colour directly and ignores the
    // raster operation.
    const QRect clipped = r.normalized().intersected(surface_->rect());
    if (clipped.isEmpty())
        return true;
    const QRgb v = Surface::toNative(c);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        QRgb* row = surface_->scanLine(y);
        // QRect::right() is the last column inside the rectangle, while std::fill wants the one
        // after it.
        std::fill(row + clipped.left(), row + clipped.right() + 1, v);
    }
    return true;
}

bool DC::FrameRect(const QRect& r, OleColor c) const
{
    if (!surface_)
        return false;
    const QRect n = r.normalized();
    if (n.isEmpty())
        return true;
    // Four strips 1 pixel thick, all inside the rectangle. The corners are stored twice, which
    // does not matter because FillRect only overwrites.
    FillRect(QRect(n.left(), n.top(), n.width(), 1), c);
    FillRect(QRect(n.left(), n.bottom(), n.width(), 1), c);
    FillRect(QRect(n.left(), n.top(), 1, n.height()), c);
    FillRect(QRect(n.right(), n.top(), 1, n.height()), c);
    return true;
}

bool DC::ExtFloodFill(int x, int y, OleColor color, FloodFillType type)
{
    if (!surface_ || brush_.style != BS_SOLID)
        return false;
    return floodFill(*surface_, x, y, color, type, brush_.color);
}

bool DC::PatBlt(int x, int y, int w, int h, std::uint32_t rop)
{
    // No source surface is passed; the operation gets the brush colour, whatever the brush style.
    return surface_ && bitBlt(*surface_, x, y, w, h, nullptr, 0, 0, rop, brush_.color);
}

QSize DC::GetTextExtent(const QString& text) const
{
    const QFontMetrics fm(deviceFont(font_));
    return QSize(fm.horizontalAdvance(text), fm.height());
}

bool DC::TextOut(int x, int y, const QString& text)
{
    if (!surface_ || surface_->isNull())
        return false;
    const QFont font = deviceFont(font_);
    const QFontMetrics fm(font);
    QPainter p(&surface_->image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    // The background box has the same size as GetTextExtent reports and is painted first, so that
    // the glyphs end up on top.
    if (bkMode_ == OPAQUE)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), toQColor(bkColor_));
    p.setPen(toQColor(textColor_));
    // (x, y) is the top left of the text, but drawText places the baseline, so the ascent is
    // added.
    p.drawText(QPoint(x, y + fm.ascent()), text);
    return true;
}

// ---------------------------------------------------------------- Basic verbs

void DC::setCurrentXY(double x, double y)
{
    // Keeps the unrounded position beside the pixel one, so repeated steps by fractions do not
    // build up rounding errors.
    curX_ = x;
    curY_ = y;
    cur_ = QPoint(toPixel(x), toPixel(y));
}

void DC::PSet(double x, double y, OleColor c)
{
    chainable_ = false;
    // The position moves before the checks, so it changes even with a null pen or no surface.
    setCurrentXY(x, y);
    if (!surface_ || pen_.style == PS_NULL)
        return;
    Coverage cov(surface_);
    // Uses the pen's width but not its colour; a width of 0 counts as 1 pixel.
    cov.addDot(cur_.x(), cur_.y(), std::max(pen_.width, 1));
    cov.paint(*surface_, rop2_, c);
}

OleColor DC::Point(double x, double y) const
{
    // toPixel would turn these values into a coordinate at the limit, so they are rejected first.
    if (!std::isfinite(x) || !std::isfinite(y))
        return CLR_INVALID;
    return GetPixel(toPixel(x), toPixel(y));
}

void DC::Line(double x1, double y1, double x2, double y2, OleColor c, LineKind kind)
{
    const int l = toPixel(x1), t = toPixel(y1), r = toPixel(x2), b = toPixel(y2);
    setCurrentXY(x2, y2);
    const bool thin = std::max(pen_.width, 1) == 1;
    // When a segment starts where the last one ended, its first pixel is already drawn. Under an
    // operation where drawing twice differs from drawing once, it must be left out: inverting
    // (0,0)-(5,0) and then (5,0)-(5,5) would otherwise restore pixel (5, 0).
    const bool chained = chainable_ && chainEnd_ == QPoint(l, t) && kind == LineKind::Segment && thin
        && !detail::idempotentRop2(rop2_);
    // Remembers this segment's end for the next call. Boxes and wide pens do not start a chain.
    chainable_ = kind == LineKind::Segment && thin;
    chainEnd_ = QPoint(r, b);
    if (!surface_)
        return;
    Coverage cov(surface_);
    PenPlotter pen(pen_, cov);
    switch (kind) {
    case LineKind::Segment:
        addSegment(pen, l, t, r, b, true, chained);
        break;
    case LineKind::Box:
        addBoxPath(pen, l, t, r, b, surface_);
        break;
    case LineKind::BoxFilled: {
        // Both corners belong to the box, hence the + 1 on the exclusive ends: corners at columns
        // 2 and 5 fill 4 pixels per row.
        const int x0 = std::min(l, r), x1 = std::max(l, r) + 1;
        const int y0 = std::max(std::min(t, b), -1), y1 = std::min(std::max(t, b) + 1, surface_->height() + 1);
        for (int y = y0; y < y1; ++y)
            cov.addSpan(y, x0, x1);
        // A wide pen also reaches outside the box. Its dots overlap the fill, but paint merges
        // them, so no pixel is combined twice.
        if (pen.width() > 1)
            addBoxPath(pen, l, t, r, b, surface_);
        break;
    }
    }
    cov.paint(*surface_, rop2_, c);
}

void DC::Circle(double cx, double cy, double r, OleColor c)
{
    chainable_ = false;
    // Values that are not finite leave the current position as it was; otherwise it moves to the
    // centre even if nothing can be drawn.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return;
    setCurrentXY(cx, cy);
    if (!surface_)
        return;
    r = std::fabs(r);
    const int l = toPixel(cx - r), t = toPixel(cy - r), rr = toPixel(cx + r), b = toPixel(cy + r);
    // The + 1 turns the inclusive far edges into exclusive ones. Centre 10 and radius 3 cover
    // columns 7 to 13, 7 pixels with column 10 in the middle.
    Raster::ellipse(*this, l, t, rr + 1, b + 1, c);
}

void DC::Print(const QString& text)
{
    QString normalised = text;
    // Pairs must be replaced before single carriage returns, or each pair would count as two line
    // breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    const QFontMetrics fm(deviceFont(font_));
    const OleColor savedText = textColor_;
    // TextOut draws in textColor_, so the pen colour is put there for the loop and the old value
    // restored afterwards.
    textColor_ = pen_.color;
    double y = curY_;
    const double x = curX_;
    for (const QString& line : lines) {
        TextOut(toPixel(x), toPixel(y), line);
        y += fm.height();
    }
    textColor_ = savedText;
    // Leaves the position at the left edge below the last line. Empty text still splits into one
    // empty line, so it moves down by one line height.
    setCurrentXY(0, y);
}

void DC::Cls(OleColor back)
{
    if (surface_)
        surface_->fill(back);
    // The position returns to the origin even when there is no surface to clear.
    setCurrentXY(0, 0);
}

} // namespace orv::gdi
