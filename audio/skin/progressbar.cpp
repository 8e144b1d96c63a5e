/*
 * Draws a progress bar in one of several styles off screen and copies the result to the widget.
 * Setters store a property, and most of them call DrawProgressBar, which clears surface_, draws
 * the bar through drawStyle, puts the text on top and blits the finished picture into own_;
 * paintEvent repeats this and shows own_. The position is held only as a whole percentage, from
 * which value() is worked out. The XP styles also share end_, top_, block_ and gap_, which
 * LayoutXPBar must set before the fill and the separators use them.
 */
#include "progressbar.h"

#include "basic/basic.h"
#include "gdi/edges.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>

namespace orv::skin {

namespace {
int rnd(double v) { return static_cast<int>(basic::roundHalfEven(v)); }
} // namespace

XP_ProgressBar::XP_ProgressBar(QWidget* parent) : QWidget(parent)
{
    // Qt then does not erase the background before painting, so paintEvent has to cover the whole
    // widget, which own_ does at the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    font_ = QFont();
    prepareSurface();
    hwnd_ = this;
    max_ = 100;
    min_ = 0;
    percent_ = 0;
    orientation_ = 0;
    style_ = 0;
    color_ = translateColor(systemColor(syscolor::Highlight));
    // Comes last because it reads the size source, percentage, style and colour set above.
    DrawProgressBar();
}

OleColor XP_ProgressBar::LightenColor(OleColor c, int amount)
{
    // Maps 0..255 onto amount..255, so dark channels rise most: with amount 100, 0 becomes 100,
    // 128 becomes 177 and 255 stays. c must already be a plain RGB value, as it is not translated
    // here.
    auto ch = [&](int v) { return std::min(255, amount + ((255 - amount) * v) / 255); };
    return RGB(ch(redOf(c)), ch(greenOf(c)), ch(blueOf(c)));
}

OleColor XP_ProgressBar::BlendColors(OleColor first, OleColor second, int weight)
{
    first = translateColor(first);
    second = translateColor(second);
    // weight is the share of the first colour out of 255: 255 gives first, 0 gives second, and 100
    // with channels 255 and 0 gives 100. Outside 0..255 the channels would leave their range.
    auto ch = [&](int a, int b) { return rnd(weight * a / 255.0 + (255 - weight) * b / 255.0); };
    return RGB(ch(redOf(first), redOf(second)), ch(greenOf(first), greenOf(second)),
               ch(blueOf(first), blueOf(second)));
}

// ---- surface

void XP_ProgressBar::prepareSurface()
{
    const int w = width(), h = height();
    // own_ follows the widget's size exactly, while surface_ only grows: after 200 x 20 and then
    // 100 x 30 it is 200 x 30. An empty widget leaves both as they are.
    if (own_.size() != QSize(w, h) && w > 0 && h > 0)
        own_.resize(w, h, RGB(255, 255, 255));
    // EnsureSurface: made when missing, grown, never shrunk.
    const bool need = surface_.isNull() ? (w > 0 && h > 0) : (w > surface_.width() || h > surface_.height());
    // The new surface replaces the old one with its contents, so a full redraw has to follow.
    if (need)
        surface_ = gdi::Surface(std::max(w, surface_.width()), std::max(h, surface_.height()));
    if (!surface_.isNull())
        surfaceInUse_ = true;
}

// Drawing is left to the paint event that follows a resize, which starts with DrawProgressBar.
void XP_ProgressBar::resizeEvent(QResizeEvent*) { prepareSurface(); }

void XP_ProgressBar::paintEvent(QPaintEvent*)
{
    DrawProgressBar();
    QPainter p(this);
    if (!own_.isNull())
        p.drawImage(0, 0, own_.image());
}

void XP_ProgressBar::pDraw(gdi::DC& hdc, int xSrc, int ySrc, int WidthSrc, int HeightSrc, int xDst, int yDst)
{
    // A size of zero or less stands for the whole surface, which may be larger than the widget;
    // DrawProgressBar therefore passes the widget's size.
    if (WidthSrc <= 0)
        WidthSrc = surface_.width();
    if (HeightSrc <= 0)
        HeightSrc = surface_.height();
    if (hdc.surface() && !surface_.isNull())
        gdi::bitBlt(*hdc.surface(), xDst, yDst, WidthSrc, HeightSrc, &surface_, xSrc, ySrc, gdi::SRCCOPY);
}

// ---- primitives

void XP_ProgressBar::DrawLine(int x, int y, int Width, int Height, gdi::DC& cHdc, OleColor Color)
{
    // Pen and raster mode are put back at the end, because the callers go on using the same DC.
    const gdi::Pen old = cHdc.pen();
    const int oldRop = cHdc.rop2();
    cHdc.SetROP2(gdi::R2_COPYPEN);
    cHdc.setPen(gdi::Pen{gdi::PS_SOLID, 1, translateColor(Color)});
    cHdc.MoveTo(x, y);
    // Width and Height are the line's end coordinates, not a size.
    cHdc.LineTo(Width, Height);
    cHdc.setPen(old);
    cHdc.SetROP2(oldRop);
}

void XP_ProgressBar::DrawGradient(OleColor& lEndColor, OleColor& lStartcolor, int x, int y, int X2, int Y2,
                                  gdi::DC& hdc, bool& bH)
{
    lEndColor = translateColor(lEndColor);
    lStartcolor = translateColor(lStartcolor);
    // Despite the names, lEndColor is the colour at the start and lStartcolor the one at the far
    // end. Both references now hold the translated colours, which is why gradient() passes its own
    // copies.
    const OleColor first = lEndColor, second = lStartcolor;
    // Along the gradient X2 or Y2 is a length, across it an absolute end coordinate. With bH
    // false, y = 3 and Y2 = 6 paint rows 3 to 9, each from x to X2: n + 1 lines in all.
    const int n = bH ? X2 : Y2;
    // A negative length draws nothing; zero draws a single line in the first colour and avoids the
    // division below.
    if (n < 0)
        return;
    float step[3] = {0, 0, 0};
    const int a[3] = {redOf(first), greenOf(first), blueOf(first)};
    const int b[3] = {redOf(second), greenOf(second), blueOf(second)};
    if (n > 0)
        for (int c = 0; c < 3; ++c)
            step[c] = float(b[c] - a[c]) / float(n);
    for (int i = 0; i <= n; ++i) {
        int v[3];
        for (int c = 0; c < 3; ++c) {
            const float f = float(a[c]) + step[c] * float(i);
            // A channel going from 100 to 200 over n = 4 takes 100, 125, 150, 175, 200. The clamp
            // catches float error at the ends.
            v[c] = std::clamp(rnd(f), 0, 255);
        }
        const OleColor col = RGB(v[0], v[1], v[2]);
        if (bH)
            DrawLine(x + i, y, x + i, Y2, hdc, col);
        else
            DrawLine(x, y + i, X2, y + i, hdc, col);
        if (n == 0)
            break;
    }
}

void XP_ProgressBar::gradient(OleColor first, OleColor second, int x, int y, int x2, int y2, bool bH)
{
    DrawGradient(first, second, x, y, x2, y2, hdc(), bH);
}

void XP_ProgressBar::fillBox(int l, int t, int r, int b, OleColor c)
{
    // r and b are exclusive edges, and an empty or reversed box is ignored, so callers need not
    // test a short fill.
    if (r > l && b > t)
        hdc().FillRect(QRect(l, t, r - l, b - t), translateColor(c));
}

void XP_ProgressBar::frameBox(int l, int t, int r, int b, OleColor c)
{
    if (r > l && b > t)
        hdc().FrameRect(QRect(l, t, r - l, b - t), c);
}

// ---- properties

void XP_ProgressBar::setBrushStyle(long v)
{
    brushStyle_ = v;
    emit PropertyChanged(QStringLiteral("BrushStyle"));
}

void XP_ProgressBar::setColor(OleColor c)
{
    // A system colour is resolved here once, and later drawing uses that fixed RGB value.
    color_ = translateColor(c);
    DrawProgressBar();
}

void XP_ProgressBar::setImage(const QImage& picture)
{
    image_ = picture;
    emit PropertyChanged(QStringLiteral("Image"));
    DrawProgressBar();
}

void XP_ProgressBar::setMin(long v)
{
    // Neither limit touches percent_, so value() moves with the range: at 50 percent, raising the
    // maximum from 100 to 200 turns 50 into 100.
    min_ = v;
    emit PropertyChanged(QStringLiteral("Min"));
}

void XP_ProgressBar::setMax(long v)
{
    max_ = v;
    emit PropertyChanged(QStringLiteral("Max"));
}

void XP_ProgressBar::setOrientation(long v)
{
    orientation_ = v;
    emit PropertyChanged(QStringLiteral("Orientation"));
    DrawProgressBar();
}

void XP_ProgressBar::setScrolling(long v)
{
    style_ = v;
    emit PropertyChanged(QStringLiteral("Scrolling"));
    DrawProgressBar();
}

void XP_ProgressBar::setShowText(bool v)
{
    showText_ = v;
    emit PropertyChanged(QStringLiteral("ShowText"));
    DrawProgressBar();
}

void XP_ProgressBar::setValue(long v)
{
    // 64-bit arithmetic keeps the subtraction of extreme limits from overflowing. An empty range
    // leaves the position unchanged instead of dividing by zero.
    const qint64 span = qint64(max_) - qint64(min_);
    if (span == 0)
        return;
    // Only the rounded percentage survives: 333 in a range of 0 to 1000 is stored as 33, and
    // value() then returns 330.
    const double p = basic::roundHalfEven(double(qint64(v) - min_) * 100.0 / double(span));
    if (p > std::numeric_limits<qint32>::max() || p < std::numeric_limits<qint32>::min())
        return;
    percent_ = long(p);
    DrawProgressBar();
}

long XP_ProgressBar::value() const
{
    // Computed in double and clamped to 32 bits, so a wide range cannot overflow on the way.
    const double v = basic::roundHalfEven(percent_ / 100.0 * (double(max_) - double(min_)) + min_);
    return long(std::clamp(v, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
}

QString XP_ProgressBar::text() const
{
    return style_ == 2 ? QStringLiteral("Searching..") : QString::number(percent_) + QStringLiteral(" %");
}

// ---- property bag

void XP_ProgressBar::InitProperties() {}

void XP_ProgressBar::ReadProperties(const forms::PropertyBag& bag)
{
    const QString f = bag.readString(QStringLiteral("Font"), QString());
    QFont font;
    // An empty or unreadable font string keeps the present font.
    if (!f.isEmpty() && font.fromString(f))
        font_ = font;
    brushStyle_ = long(bag.readInt(QStringLiteral("BrushStyle"), 4));
    setColor(OleColor(bag.readInt(QStringLiteral("Color"), qint64(0x8000000D))));
    const QVariant img = bag.read(QStringLiteral("Image"));
    image_ = img.canConvert<QImage>() ? img.value<QImage>() : QImage();
    // The limits must be in place before setValue below, which works out the percentage from them.
    setMax(long(bag.readInt(QStringLiteral("Max"), 100)));
    setMin(long(bag.readInt(QStringLiteral("Min"), 0)));
    setOrientation(long(bag.readInt(QStringLiteral("Orientation"), 0)));
    setScrolling(long(bag.readInt(QStringLiteral("Scrolling"), 0)));
    setShowText(bag.readBool(QStringLiteral("ShowText"), false));
    setValue(long(bag.readInt(QStringLiteral("Value"), 0)));
}

void XP_ProgressBar::WriteProperties(forms::PropertyBag& bag) const
{
    bag.write(QStringLiteral("Font"), font_.toString());
    bag.write(QStringLiteral("BrushStyle"), qint64(brushStyle_), qint64(4));
    bag.write(QStringLiteral("Color"), qint64(color_), qint64(0x8000000D));
    if (!image_.isNull())
        bag.write(QStringLiteral("Image"), image_);
    bag.write(QStringLiteral("Max"), qint64(max_), qint64(100));
    bag.write(QStringLiteral("Min"), qint64(min_), qint64(0));
    bag.write(QStringLiteral("Orientation"), qint64(orientation_), qint64(0));
    bag.write(QStringLiteral("Scrolling"), qint64(style_), qint64(0));
    bag.writeBool(QStringLiteral("ShowText"), showText_, false);
    bag.write(QStringLiteral("Value"), qint64(percent_), qint64(0));
}

// ---- drawing

void XP_ProgressBar::DrawProgressBar()
{
    prepareSurface();
    // The upper limit is applied here rather than in setValue. A negative percentage stays, and
    // LayoutXPBar treats it as an empty bar.
    if (percent_ > 100)
        percent_ = 100;
    W_ = hwnd_ ? hwnd_->width() : width();
    H_ = hwnd_ ? hwnd_->height() : height();
    if (!hdc().surface() || hdc().surface()->isNull())
        return;
    // Everything is redrawn from a cleared ground: style 6 on black, the others on white. The text
    // comes after the bar so that it lies on top.
    fillBox(0, 0, W_, H_, style_ == 6 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    drawStyle();
    DrawPercentText();
    if (surfaceInUse_)
        pDraw(ownDc_, 0, 0, width(), height(), 0, 0);
    update();
}

void XP_ProgressBar::drawStyle()
{
    const double p = percent_;
    const int W = W_, H = H_;
    switch (style_) {
    case 3: {
        frameBox(0, 0, W, H, L(100));
        fillBox(1, 1, rnd(p / 100 * W), H - 1, L(180));
        return;
    }
    case 4:
        gdi::DrawEdge(*hdc().surface(), QRect(0, 0, W, H), gdi::EDGE_ETCHED, gdi::BF_RECT);
        // The gradient's length is the filled part itself, so the whole colour range is squeezed
        // into it at any percentage.
        gradient(L(140), L(200), 2, 2, rnd(p / 100 * (W - 4)), H - 3, true);
        return;
    case 5: {
        frameBox(0, 0, W, H, L(10));
        // At 100 percent and W = 200 the divisor 101 puts the edge on column 198, just inside the
        // frame's last column 199; 100 would give 200, outside the bar.
        const int e = rnd(p / 101 * W);
        gradient(color_, L(100), 2, 2, W - 2, H - 5, false);
        gradient(L(250), color_, 3, 3, e, H - 6, false);
        DrawLine(e, 2, e, H - 2, hdc(), L(25));
        return;
    }
    case 6:
        frameBox(0, 0, W, H, D(200));
        gradient(RGB(0, 0, 0), LightenColor(D(100), 10), 2, 2, rnd(p / 100 * (W - 5)), H - 2, true);
        return;
    case 7: {
        gdi::DrawEdge(*hdc().surface(), QRect(0, 0, W, H), gdi::EDGE_BUMP, gdi::BF_RECT);
        const int e = rnd(p / 101 * W);
        // The hatch begins at column 2, inside the bump edge, and ends before e, so anything
        // shorter is skipped.
        if (e > 2 && H - 2 > 2)
            gdi::fillHatch(*hdc().surface(), QRect(2, 2, e - 2, H - 4), qint16(brushStyle_), color_, L(140), true);
        return;
    }
    case 8: {
        gdi::DrawEdge(*hdc().surface(), QRect(0, 0, W, H), gdi::BDR_SUNKENOUTER, gdi::BF_RECT);
        const int e = rnd(p / 101 * W);
        if (!image_.isNull() && e > 0 && H - 4 > 0)
            gdi::fillPattern(*hdc().surface(), QRect(2, 2, e, H - 4), image_);
        return;
    }
    case 9: {
        const int e = rnd(p / 100 * (W - 4)), h = rnd((H - 3) / 2.0);
        const OleColor white = RGB(255, 255, 255), silver = RGB(192, 192, 192);
        // Track first, then the bar over it, each in two halves. For H = 21, h is 9: the upper
        // half paints rows 2 to 11 and the lower rows 9 to 18, so the lower one must come second
        // to win the overlap.
        gradient(white, silver, 2, 2, W - 3, h, false);
        gradient(silver, silver, 2, h, W - 3, h, false);
        gradient(L(150), D(180), 2, 2, e, h, false);
        gradient(D(190), color_, 2, h, e, h, false);
        DrawXPFrame();
        return;
    }
    default:
        // The layout feeds the two steps after it. The frame is last because the separators paint
        // over border pixels that it then restores.
        LayoutXPBar();
        DrawXPFill();
        if (style_ == 0)
            DrawXPSeparators();
        DrawXPFrame();
        return;
    }
}

void XP_ProgressBar::LayoutXPBar()
{
    block_ = style_ == 0 ? 6 : 0;
    gap_ = 2;
    const int grid = block_ + gap_;
    // Counts as full from 98 percent on; the surplus above 1 lets the last block be reached after
    // rounding down.
    fill_ = percent_ / 98.0;
    if (fill_ < 0)
        fill_ = 0;
    if (orientation_ == 0) {
        end_ = rnd(fill_ * (W_ - 3) + 3);
        // Rounds down to whole blocks with their gaps. In style 0 with W = 200, 50 percent first
        // gives 104, and 3 + 8 * (101 / 8) makes it 99. Without blocks the grid is 2.
        end_ = 3 + grid * ((end_ - 3) / grid);
        if (end_ < 3)
            end_ = 3;
    } else {
        fill_ = 1 - fill_;
        top_ = rnd(fill_ * H_);
        // The same from the bottom upwards: H = 200 at 50 percent gives 98, then 200 - 8 * (102 /
        // 8) = 104, so rows 104 to 199 are filled.
        top_ = H_ - grid * ((H_ - top_) / grid);
        if (top_ > H_)
            top_ = H_;
    }
}

void XP_ProgressBar::DrawXPFill()
{
    const int W = W_, H = H_;
    const double p = percent_;
    if (orientation_ == 0) {
        // The shortest bar ends at 12. The change to end_ is also seen by DrawXPSeparators, which
        // runs afterwards.
        if (end_ <= 14)
            end_ = 12;
        // Pulls the end back near the right border: for W = 200 at 100 percent in style 0, end_ is
        // 203 and the fill stops at 199.
        const int right = end_ + 4 > W ? end_ - 4 : end_;
        if (style_ == 2) {
            for (int k = 0; k < 3; ++k) {
                // Three strips of ten columns, twelve apart, trail further behind the end the
                // lower the percentage is. With W = 200 at 60 percent, end_ is 123 and the shift
                // 18, so they start at 105, 117 and 129.
                const int xk = rnd(end_ + (gap_ + 10) * k - (100 - p) / 100 * 45);
                gradient(L(220 - 40 * k), L(200 - 40 * k), xk, 3, 9, H - 2, true);
            }
            return;
        }
        // The bands overlap and later ones win. For H = 20 they cover rows 3 to 9, 8 to 11 and 10
        // to 16; the 6 is a length, while fillBox takes edges.
        gradient(L(150), color_, 4, 3, right, 6, false);
        fillBox(4, 8, right, H - 8, color_);
        gradient(color_, L(150), 4, H - 10, right, 6, false);
    } else {
        if (style_ == 2) {
            for (int k = 0; k < 3; ++k)
                gradient(L(220 - 40 * k), L(200 - 40 * k), W - 2, top_ + (gap_ + 10) * k, 2, 9, false);
            return;
        }
        gradient(L(150), color_, 4, top_, 4, H, true);
        fillBox(9, top_, W - 8, H, color_);
        gradient(color_, L(150), W - 8, top_, 4, H, true);
    }
}

void XP_ProgressBar::DrawXPSeparators()
{
    const int grid = block_ + gap_;
    const OleColor white = RGB(255, 255, 255);
    if (orientation_ == 0) {
        // The first gap covers columns 10 and 11, leaving a block of six from 4 to 9; the next
        // block is 12 to 17.
        for (int x = 3 + block_; x <= end_; x += grid)
            fillBox(x + 1, 0, x + 3, H_, white);
    } else {
        // Counted from the bottom like top_, with the gap in the two rows below each block.
        for (int y = H_; y >= top_ + block_; y -= grid)
            fillBox(3, y - 2, W_, y, white);
    }
}

void XP_ProgressBar::DrawXPFrame()
{
    const int W = W_, H = H_;
    gdi::DC& dc = hdc();
    const OleColor c190 = RGB(190, 190, 190), c239 = RGB(239, 239, 239);
    DrawLine(2, 1, W - 2, 1, dc, c190);
    DrawLine(2, H - 2, W - 2, H - 2, dc, c239);
    DrawLine(1, 2, 1, H - 2, dc, c190);
    DrawLine(2, 2, 2, H - 2, dc, c239);
    DrawLine(2, 2, W - 2, 2, dc, c239);
    DrawLine(W - 2, 2, W - 2, H - 2, dc, c239);
    frameBox(0, 0, W, H, RGB(104, 104, 104));
    const OleColor white = RGB(255, 255, 255), a = RGB(172, 171, 166), b = RGB(127, 126, 125),
                   c = RGB(172, 171, 167), d = RGB(119, 119, 119), e = RGB(104, 104, 104);
    // These pixels round the four corners and must follow frameBox, which would otherwise cover
    // them with its square outline.
    const struct {
        int x, y;
        OleColor col;
    } px[] = {{0, 0, white},         {0, 1, a},          {0, 2, b},          {1, 0, c},          {1, 1, d},
              {2, 0, b},             {2, 2, c190},       {0, H - 1, white},  {1, H - 1, a},      {2, H - 1, b},
              {0, H - 3, b},         {0, H - 2, c},      {1, H - 2, d},      {W - 1, 0, white},  {W - 1, 1, c190},
              {W - 1, 2, b},         {W - 2, 2, c190},   {W - 2, 1, e},      {W - 1, H - 1, white},
              {W - 1, H - 2, c190},  {W - 1, H - 3, b},  {W - 2, H - 2, d},  {W - 2, H - 1, c190},
              {W - 3, H - 1, b}};
    for (const auto& p : px)
        dc.SetPixel(p.x, p.y, p.col);
}

void XP_ProgressBar::drawTextClipped(const QString& t, OleColor colour, const QRect& clip)
{
    QPainter p(&hdc().surface()->image());
    // The same strategy as in DrawPercentText, so that the measured width fits the glyphs drawn
    // here.
    QFont f = font_;
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(toQColor(colour));
    p.setClipRect(clip);
    // Laid out in the full textRect_ whatever the clip, so two passes with different clips put the
    // letters in the same place.
    p.drawText(textRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
}

void XP_ProgressBar::DrawPercentText()
{
    const QString t = text();
    if (!showText_)
        return;
    const bool twoTone = style_ == 6 || style_ == 9;
    const OleColor colour = style_ == 6 ? RGB(192, 192, 192) : RGB(0, 0, 0);
    QFont f = font_;
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(t), h = fm.height();
    const int left = rnd(W_ / 2.0 - w / 2.0), top = rnd(H_ / 2.0 - h / 2.0);
    textRect_ = QRect(left, top, w, h);
    // Column where the bar is taken to end. In the two-tone styles the text changes colour there.
    const double x = percent_ / 100.0 * W_;
    const double right = left + w;
    // Once the bar has passed the whole text, the second pass alone draws it.
    if (!(twoTone && x > right))
        drawTextClipped(t, colour, textRect_);
    if (!twoTone || x < left)
        return;
    QRect over = textRect_;
    // QRect's right edge is inclusive, hence the - 1. With W = 200, a text 40 wide and 50 percent,
    // the text starts at 80 and x is 100, so columns 80 to 99 are drawn again in the second
    // colour.
    over.setRight(rnd(x) - 1);
    drawTextClipped(t, style_ == 6 ? L(80) : RGB(255, 255, 255), over);
}

} // namespace orv::skin
