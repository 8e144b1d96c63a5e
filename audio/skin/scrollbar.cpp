/*
 * Draws a scroll bar from resource pictures into a back buffer and turns mouse input and two
 * timers into value changes. The bar is split into numbered parts: 1 decrease arrow, 2 thumb, 3
 * increase arrow, 4 track before the thumb, 5 track after it. Value changes go through valueRule,
 * which clamps, redraws and emits; size changes go through layoutStep, since the thumb's length
 * must be known before its place. The move handler finds the part under the pointer, and a press
 * then acts on that stored part.
 */
#include "scrollbar.h"

#include "art.h"
#include "basic/basic.h"
#include "forms/mouse_args.h"
#include "forms/ui_services.h"
#include "units/units.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv::skin {

namespace {
int nearest(double v) { return static_cast<int>(basic::roundHalfEven(v)); }
// At 15 twips to the pixel these are 17, 34 and 47 pixels: the bar's thickness, the room of the
// two arrows alone, and the length a bar must exceed before a thumb is drawn.
constexpr int kThickTwips = 255, kMinLenTwips = 510, kThumbLenTwips = 705;

void invalidValue()
{
    forms::msgBox(QStringLiteral("Invalid property value"), forms::MsgButtons::OK, forms::MsgIcon::Critical);
}
} // namespace

WendroXPScrollBar::WendroXPScrollBar(Axis axis, QWidget* parent) : QWidget(parent), axis_(axis)
{
    // The attribute promises Qt that paintEvent covers the whole widget, which its white fill
    // does. Without mouse tracking, moves would arrive only while a button is held and hover would
    // not work.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    timer1_.setInterval(5);
    timer2_.setInterval(100);
    connect(&timer1_, &QTimer::timeout, this, &WendroXPScrollBar::timer1Tick);
    connect(&timer2_, &QTimer::timeout, this, &WendroXPScrollBar::timer2Tick);
    const int thick = units::twipsToPixels(kThickTwips);
    const int minLen = units::twipsToPixels(kMinLenTwips);
    if (vertical()) {
        setFixedWidth(thick);
        setMinimumHeight(minLen);
        resize(thick, std::max(height(), minLen));
    } else {
        setFixedHeight(thick);
        setMinimumWidth(minLen);
        resize(std::max(width(), minLen), thick);
    }
    InitProperties();
}

int WendroXPScrollBar::length() const { return vertical() ? height() : width(); }
int WendroXPScrollBar::lengthTwips() const { return units::pixelsToTwips(length()); }

// ---- lets

void WendroXPScrollBar::setColorScheme(long v)
{
    if (v == -1)
        v = 0;
    if (v == scheme_)
        return;
    scheme_ = v;
    FillColorScheme(scheme_, thumbColors_);
    RedrawAll();
    report("ColorScheme");
}

void WendroXPScrollBar::setEnabledLet(bool v)
{
    setEnabled(v);
    report("Enabled");
    RedrawAll();
}

void WendroXPScrollBar::setLargeChange(long v)
{
    if (v < 0 || v > 10000) {
        invalidValue();
        v = 1;
    }
    largeChange_ = v;
    layoutStep();
    report("LargeChange");
}

void WendroXPScrollBar::setMax(long v)
{
    if (v < 0)
        v = 32767;
    max_ = v;
    // The value is pulled into the new range before the layout. layoutStep must run even when
    // valueRule returns early, because the thumb's size depends on max_.
    valueRule(max_ < value_ ? max_ : value_);
    layoutStep();
    report("Max");
}

void WendroXPScrollBar::setMin(long v)
{
    if (v < 0 || v > 32767)
        v = 0;
    min_ = v;
    valueRule(value_ < min_ ? min_ : value_);
    layoutStep();
    report("Min");
}

void WendroXPScrollBar::setSmallChange(long v)
{
    if (v < 0 || v > 32767) {
        invalidValue();
        v = 1;
    }
    smallChange_ = v;
    report("SmallChange");
}

void WendroXPScrollBar::setValue(long v) { valueRule(v); }

// The one place that writes value_. An unchanged value ends here without redraw or signal;
// otherwise the result is stored before Change goes out, so a handler reads the final value. The
// comparison comes before the clamping, so press and drag clamp their targets first and a bar
// already at its end stays quiet.
void WendroXPScrollBar::valueRule(long n)
{
    if (n == value_)
        return;
    if (min_ <= n && n <= max_)
        value_ = n;
    else if (n < min_)
        value_ = min_;
    else
        value_ = max_;
    RedrawAfterChange();
    emit Change();
    report("Value");
}

// ---- settings

void WendroXPScrollBar::InitProperties()
{
    if (vertical()) {
        setLargeChange(10);
        setMax(255);
    } else {
        setMax(255);
        setLargeChange(10);
    }
    setSmallChange(1);
    FillColorScheme(scheme_, thumbColors_);
    layoutStep();
}

void WendroXPScrollBar::ReadProperties(const forms::PropertyBag& bag)
{
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    setLargeChange(long(bag.readInt(QStringLiteral("LargeChange"), 10)));
    // The limits go in before the value, because valueRule clamps to the range in force: with max_
    // still 255, a stored value of 800 would become 255 even under a stored maximum of 1000.
    setMax(long(bag.readInt(QStringLiteral("Max"), 255)));
    setMin(long(bag.readInt(QStringLiteral("Min"), 0)));
    setSmallChange(long(bag.readInt(QStringLiteral("SmallChange"), 1)));
    setValue(long(bag.readInt(QStringLiteral("Value"), 0)));
    // The scheme was once written as "Colorscheme": both spellings read.
    const QString key = bag.contains(QStringLiteral("ColorScheme")) || !bag.contains(QStringLiteral("Colorscheme"))
                            ? QStringLiteral("ColorScheme")
                            : QStringLiteral("Colorscheme");
    scheme_ = long(bag.readInt(key, 0));
    FillColorScheme(scheme_, thumbColors_);
    layoutStep();
}

void WendroXPScrollBar::WriteProperties(forms::PropertyBag& bag)
{
    bag.writeBool(QStringLiteral("Enabled"), isEnabled(), true);
    bag.write(QStringLiteral("LargeChange"), qint64(largeChange_), qint64(10));
    bag.write(QStringLiteral("Min"), qint64(min_), qint64(0));
    bag.write(QStringLiteral("Max"), qint64(max_), qint64(255));
    bag.write(QStringLiteral("SmallChange"), qint64(smallChange_), qint64(1));
    bag.write(QStringLiteral("Value"), qint64(value_), qint64(0));
    bag.write(QStringLiteral("ColorScheme"), qint64(scheme_), qint64(0));
    layoutStep();
}

// ---- geometry

void WendroXPScrollBar::layoutStep()
{
    CalcThumbSize();
    RedrawAll();
}

void WendroXPScrollBar::resizeEvent(QResizeEvent*) { layoutStep(); }

// The thumb takes LargeChange / (LargeChange + Max) of the track between the arrows, at least 10
// pixels, and the rest is its travel. A bar of 234 pixels has a track of 200, so LargeChange 10
// and Max 255 give 200 x 10 / 265 = 7.5, raised to 10, with a travel of 190.
void WendroXPScrollBar::CalcThumbSize()
{
    if (lengthTwips() <= kMinLenTwips || largeChange_ <= 0 || max_ <= 0)
        return;
    const double t = length() - 34;
    int s;
    // Both branches yield the same share: for LargeChange 300 and Max 100, 1 - 100 / 400 equals
    // 300 / 400.
    if (largeChange_ <= max_)
        s = nearest(t * largeChange_ / double(largeChange_ + max_));
    else
        s = nearest(t * (1 - max_ / double(largeChange_ + max_)));
    if (s < 10)
        s = 10;
    thumbSize_ = s;
    thumbTravel_ = nearest(t - s);
}

void WendroXPScrollBar::CalcThumbPos()
{
    const long span = max_ - min_;
    if (value_ - min_ <= 0) {
        thumbPos_ = 17;
        return;
    }
    if (span <= 0)
        return; // the division fails: the thumb stays
    // Scales the distance from min_ to the free pixels and adds the first arrow. With length 234,
    // a thumb of 10 and the range 0 to 255, value 51 gives 190 / 255 x 51 + 17 = 55.
    thumbPos_ = nearest(double(length() - 34 - thumbSize_) / span * (value_ - min_) + 17);
}

// The order of the tests settles shared pixels: the decrease arrow wins over the thumb, and the
// thumb over the increase arrow. With length 234 and a thumb from 55 to 65, 40 is part 4, 60 part
// 2, 100 part 5 and 217 part 3.
int WendroXPScrollBar::hitTest(double x) const
{
    if (x <= 17)
        return 1;
    if (thumbPos_ <= x && x <= thumbPos_ + thumbSize_)
        return 2;
    if (x >= length() - 17)
        return 3;
    if (x < thumbPos_)
        return 4;
    return 5;
}

// ---- drawing

void WendroXPScrollBar::PaintResPicture(int x, int y, int w, int h, int id)
{
    const QImage pic = art::resourcePicture(id);
    if (pic.isNull() || w <= 0 || h <= 0)
        return; // the step fails and is skipped
    if (back_.size() != size())
        back_.resize(width(), height(), RGB(255, 255, 255));
    const gdi::Surface src(pic);
    gdi::stretchBlt(back_, x, y, w, h, src, 0, 0, src.width(), src.height(), gdi::SRCCOPY, gdi::COLORONCOLOR);
}

void WendroXPScrollBar::paintAlong(int a, int c, int la, int lc, int id)
{
    if (vertical())
        PaintResPicture(c, a, lc, la, id);
    else
        PaintResPicture(a, c, la, lc, id);
}

void WendroXPScrollBar::lineAlong(int a1, int c1, int a2, int c2, OleColor colour)
{
    if (vertical())
        DrawPenLine(dc_, c1, a1, c2, a2, colour, 1);
    else
        DrawPenLine(dc_, a1, c1, a2, c2, colour, 1);
}

void WendroXPScrollBar::DrawTrack(bool between)
{
    const bool silver = vertical() ? scheme_ == 2 : scheme_ >= 2;
    const int id = vertical() ? (silver ? 9153 : 9130) : (silver ? 9267 : 9266);
    const int L = length();
    if (between)
        paintAlong(17, 0, nearest(L - 34), 17, id);
    else
        paintAlong(0, 0, nearest(L), 17, id);
}

// An arrow's pictures follow each other by look, 0 normal, 1 hovered, 2 pressed: scheme 0 pressed
// on a vertical bar is 9136 + 2 = 9138. A disabled arrow has one picture for every look.
void WendroXPScrollBar::DrawDecreaseArrow(int look)
{
    int id = 0;
    if (!isEnabled())
        id = vertical() ? 9260 : 9262;
    else if (scheme_ >= 0 && scheme_ <= 2)
        id = (vertical() ? (scheme_ == 0 ? 9136 : scheme_ == 1 ? 9147 : 9159)
                         : (scheme_ == 0 ? 9301 : scheme_ == 1 ? 9309 : 9317)) + look;
    if (id)
        paintAlong(0, 1, 17, 16, id);
    // Packs part and look into one number: a pressed decrease arrow is 1 + 5 x 2 = 11, the
    // hitPart_ + 10 that onMouseDown tests for.
    lastDrawn_ = 1 + 5 * look;
}

void WendroXPScrollBar::DrawIncreaseArrow(int look)
{
    int id = 0;
    if (!isEnabled())
        id = vertical() ? 9261 : 9263;
    else if (scheme_ >= 0 && scheme_ <= 2)
        id = (vertical() ? (scheme_ == 0 ? 9139 : scheme_ == 1 ? 9150 : 9162)
                         : (scheme_ == 0 ? 9304 : scheme_ == 1 ? 9312 : 9320)) + look;
    if (id)
        paintAlong(nearest(length() - 17), 1, 17, 16, id);
    lastDrawn_ = 3 + 5 * look;
}

void WendroXPScrollBar::DrawThumb(int look)
{
    if (isEnabled() && lengthTwips() > kThumbLenTwips) {
        if (back_.size() != size())
            back_.resize(width(), height(), RGB(255, 255, 255));
        CalcThumbPos();
        for (int i = 1; i <= 16; ++i)
            lineAlong(thumbPos_ + 2, i, thumbPos_ + thumbSize_ - 2, i, thumbColors_[look][i - 1]);
        if (thumbSize_ > 15) {
            // The grip is 8 pixels long and centred: a thumb of 30 at 55 starts it at 15 - 4 + 55
            // = 66. Light and dark lines alternate, the dark ones shifted one pixel across.
            const int g = nearest(thumbSize_ / 2.0 - 4 + thumbPos_);
            OleColor light, dark;
            if (scheme_ == 0) {
                light = RGB(255, 255, 255), dark = RGB(140, 176, 248);
            } else if (scheme_ == 1) {
                light = RGB(208, 223, 172), dark = RGB(140, 157, 115);
            } else {
                light = RGB(255, 255, 255), dark = RGB(142, 149, 162);
            }
            for (int k = 0; k < 8; k += 2) {
                lineAlong(g + k, 6, g + k, 11, light);
                lineAlong(g + k + 1, 7, g + k + 1, 12, dark);
            }
        }
        const int start = vertical() ? (scheme_ == 0 ? 9131 : scheme_ == 1 ? 9142 : 9154)
                                     : (scheme_ == 0 ? 9308 : scheme_ == 1 ? 9316 : 9324);
        const int far = vertical() ? (scheme_ == 0 ? 9132 : scheme_ == 1 ? 9143 : 9155)
                                   : (scheme_ == 0 ? 9307 : scheme_ == 1 ? 9315 : 9323);
        paintAlong(thumbPos_, 1, 2, 16, start);
        paintAlong(thumbPos_ + thumbSize_ - 3, 1, 3, 16, far);
    }
    lastDrawn_ = 2 + 5 * look;
}

void WendroXPScrollBar::DrawTrackHighlight()
{
    if (dragging_)
        return;
    const int id = vertical() ? (scheme_ == 2 ? 9265 : 9264) : (scheme_ == 2 ? 9269 : 9268);
    if (lastHitPart_ == 4)
        paintAlong(17, 0, thumbPos_ - 17, 17, id);
    else if (lastHitPart_ == 5)
        paintAlong(thumbPos_ + thumbSize_, 0, nearest(length() - 17 - thumbSize_ - thumbPos_), 17, id);
}

void WendroXPScrollBar::drawPart(int part, int look)
{
    switch (part) {
    case 1: DrawDecreaseArrow(look); break;
    case 2: DrawThumb(look); break;
    case 3: DrawIncreaseArrow(look); break;
    default: break;
    }
}

void WendroXPScrollBar::UnhoverPart() { drawPart(lastHitPart_, 0); }

// The full track covers the arrows, so they and the thumb must be drawn after it. Ending with the
// thumb leaves lastDrawn_ at 2, which no longer marks a part as pressed.
void WendroXPScrollBar::RedrawAll()
{
    if (back_.size() != size())
        back_ = gdi::Surface(std::max(1, width()), std::max(1, height()));
    DrawTrack(false);
    DrawDecreaseArrow(0);
    DrawIncreaseArrow(0);
    DrawThumb(0);
    show();
}

// Leaves the arrows alone, so one held down keeps its pressed look while the value repeats. The
// separate CalcThumbPos keeps the place current for hitTest and the highlight when DrawThumb skips
// a disabled or short bar.
void WendroXPScrollBar::RedrawAfterChange()
{
    DrawTrack(true);
    CalcThumbPos();
    DrawThumb(hitPart_ == 2 ? 2 : 0);
    DrawTrackHighlight();
    show();
}

void WendroXPScrollBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!back_.isNull())
        p.drawImage(0, 0, back_.image());
}

// ---- mouse

void WendroXPScrollBar::onMouseDown(int button, double pos)
{
    pressedPart_ = hitPart_;
    if (!vertical())
        mouseIsDown_ = true;
    if (lastDrawn_ == hitPart_ + 10)
        return;
    // A press on the track moves one page at once; an arrow only starts the timer here and takes
    // its steps in timer2Tick.
    if (pressedPart_ == 4)
        valueRule(value_ - largeChange_ < min_ ? min_ : value_ - largeChange_);
    else if (pressedPart_ == 5)
        valueRule(value_ + largeChange_ > max_ ? max_ : value_ + largeChange_);
    if (button == 1) {
        switch (hitPart_) {
        case 1: DrawDecreaseArrow(2); break;
        case 2:
            DrawThumb(2);
            dragging_ = true;
            break;
        case 3: DrawIncreaseArrow(2); break;
        default: break;
        }
        if (vertical()) {
            mouseIsDown_ = true;
            pressPos_ = float(pos);
            pressValue_ = value_;
        }
        if (hitPart_ != 2 && !repeatOn_ && !dragging_) {
            timer2_.setInterval(hitPart_ <= 3 ? 100 : 200);
            timer2_.start();
            repeatOn_ = true;
        }
        if (!vertical()) {
            pressPos_ = float(pos);
            pressValue_ = value_;
        }
    }
    show();
}

void WendroXPScrollBar::onMouseMove(int button, double pos)
{
    if ((button & 1) && mouseIsDown_) {
        if (pressedPart_ == 2) {
            const long span = max_ - min_;
            long n;
            if (thumbTravel_ == 0) {
                n = max_;
            } else {
                // Measured from the press and not from the previous move, so rounding does not add
                // up: 38 pixels over a travel of 190 and a span of 255 give 51. A travel of 0
                // cannot be divided by and is handled above.
                const long d = nearest((pos - pressPos_) / thumbTravel_ * span);
                n = pressValue_ + d;
            }
            valueRule(n > max_ ? max_ : n < min_ ? min_ : n);
        } else if (pressedPart_ == 4 || pressedPart_ == 5) {
            // The press position follows the pointer along the track, so timer2Tick goes on paging
            // until the thumb reaches the pointer's present place.
            pressPos_ = float(pos);
        }
        emit Scroll();
    } else {
        hitPart_ = hitTest(pos);
        // Only a change of part redraws. Entering the track has a look to undo only if the pointer
        // came from an arrow or the thumb, hence the second test.
        if (hitPart_ != lastHitPart_) {
            if (hitPart_ >= 1 && hitPart_ <= 3) {
                UnhoverPart();
                drawPart(hitPart_, (button & 1) ? 2 : 1);
                show();
            } else if (lastHitPart_ < 4) {
                UnhoverPart();
                show();
            }
        }
    }
    lastHitPart_ = hitPart_;
    if (!hoverPollOn_) {
        timer1_.start();
        hoverPollOn_ = true;
    }
}

void WendroXPScrollBar::onMouseUp(int, double)
{
    mouseIsDown_ = false;
    dragging_ = false;
    RedrawAll();
}

void WendroXPScrollBar::timer1Tick()
{
    if (IsMouseOver(this) || mouseIsDown_)
        return;
    UnhoverPart();
    // 10 is no part, so coming back to the same part counts as a change and lights it again.
    lastHitPart_ = 10;
    show();
    hoverPollOn_ = false;
    timer1_.stop();
}

void WendroXPScrollBar::timer2Tick()
{
    if (!dragging_ && mouseIsDown_) {
        // valueRule clamps a step that overshoots: with max_ 255, value 254 and a small step of 5,
        // case 3 asks for 259 and gets 255.
        switch (pressedPart_) {
        case 1: valueRule(value_ - 1 >= min_ ? value_ - smallChange_ : 0); break;
        case 3: valueRule(value_ + 1 > max_ ? max_ : value_ + smallChange_); break;
        case 4: valueRule(value_ - largeChange_ >= min_ ? value_ - largeChange_ : min_); break;
        case 5: valueRule(value_ + largeChange_ > max_ ? max_ : value_ + largeChange_); break;
        default: break;
        }
        emit Change();
    }
    // Repeating ends once the thumb lies under the press position or the button is up. onMouseUp
    // leaves the timer running; the next tick stops it here.
    const bool pressInThumb = thumbPos_ <= pressPos_ && pressPos_ <= thumbPos_ + thumbSize_;
    if ((pressInThumb || !mouseIsDown_) && repeatOn_) {
        DrawThumb(0);
        show();
        repeatOn_ = false;
        timer2_.stop();
    }
}

static double along(const QMouseEvent* e, bool vertical)
{
    return vertical ? e->position().y() : e->position().x();
}

void WendroXPScrollBar::mousePressEvent(QMouseEvent* e)
{
    onMouseDown(forms::basicButton(e->button()), along(e, vertical()));
}

void WendroXPScrollBar::mouseMoveEvent(QMouseEvent* e)
{
    onMouseMove(forms::basicButtons(e->buttons()), along(e, vertical()));
}

void WendroXPScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    onMouseUp(forms::basicButton(e->button()), along(e, vertical()));
}

} // namespace orv::skin
