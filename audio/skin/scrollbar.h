#pragma once
// WendroXPHScrollBar and WendroXPVScrollBar: skinned scroll bars drawn from
// the skin's resource pictures (art.h) in three colour schemes, with hover,
// press, auto-repeat and thumb dragging. One core does both; the vertical
// bar exchanges the axes and differs where noted (its silver track only for
// scheme 2 exactly; a press is a press only for the left button).
//
// The thumb's place and a drag measure (value - Min) / (max - Min). The
// timers are real (Timer1 5 ms hover-exit poll, Timer2 100 / 200 ms repeat);
// tests call timer1Tick() / timer2Tick() themselves.

#include "forms/property_bag.h"
#include "gdi/gdi.h"
#include "mod_api.h"

#include <QTimer>
#include <QWidget>

namespace orv::skin {

class WendroXPScrollBar : public QWidget {
    Q_OBJECT
public:
    enum class Axis { Horizontal, Vertical };
    WendroXPScrollBar(Axis axis, QWidget* parent);

    long ColorScheme() const { return scheme_; }
    void setColorScheme(long v);
    bool Enabled() const { return isEnabled(); }
    void setEnabledLet(bool v);
    QWidget* hWnd() { return this; }
    long LargeChange() const { return largeChange_; }
    void setLargeChange(long v);
    long max() const { return max_; }
    void setMax(long v);
    long Min() const { return min_; }
    void setMin(long v);
    long SmallChange() const { return smallChange_; }
    void setSmallChange(long v);
    long value() const { return value_; }
    void setValue(long v);

    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag);

    // Mouse input as the handlers take it: button 1 left, 2 right, 4 middle;
    // pos along the bar in pixels.
    void onMouseDown(int button, double pos);
    void onMouseMove(int button, double pos);
    void onMouseUp(int button, double pos);
    void timer1Tick();
    void timer2Tick();

    // State, for hosts and tests.
    int thumbPos() const { return thumbPos_; }
    int thumbSize() const { return thumbSize_; }
    int thumbTravel() const { return thumbTravel_; }
    int hitPart() const { return hitPart_; }
    int lastDrawn() const { return lastDrawn_; }
    bool repeatOn() const { return repeatOn_; }
    bool hoverPollOn() const { return hoverPollOn_; }
    int timer2Interval() const { return timer2_.interval(); }
    bool dragging() const { return dragging_; }
    // The back buffer (what the window shows).
    const gdi::Surface& image() const { return back_; }
    // Length along the bar in pixels.
    int length() const;
    int hitTest(double pos) const;

signals:
    void Change();
    void Scroll();
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    bool vertical() const { return axis_ == Axis::Vertical; }
    int lengthTwips() const;
    void report(const char* key) { emit PropertyChanged(QString::fromLatin1(key)); }
    void layoutStep();
    void valueRule(long n);
    void CalcThumbSize();
    void CalcThumbPos();
    void PaintResPicture(int x, int y, int w, int h, int id);
    // (along, across) boxes and lines, placed by the axis.
    void paintAlong(int a, int c, int la, int lc, int id);
    void lineAlong(int a1, int c1, int a2, int c2, OleColor colour);
    void DrawTrack(bool between);
    void DrawDecreaseArrow(int look);
    void DrawIncreaseArrow(int look);
    void DrawThumb(int look);
    void DrawTrackHighlight();
    void UnhoverPart();
    void drawPart(int part, int look);
    void RedrawAll();
    void RedrawAfterChange();
    void show() { update(); }

    Axis axis_;
    long scheme_ = 0, largeChange_ = 10, max_ = 255, min_ = 0, smallChange_ = 1, value_ = 0;
    int hitPart_ = 0, lastHitPart_ = 0, pressedPart_ = 0;
    bool mouseIsDown_ = false, dragging_ = false;
    float pressPos_ = 0;
    long pressValue_ = 0;
    int thumbPos_ = 17, thumbSize_ = 10, thumbTravel_ = 0;
    bool repeatOn_ = false, hoverPollOn_ = false;
    int lastDrawn_ = 0;
    ColorTable thumbColors_{};
    QTimer timer1_, timer2_;
    gdi::Surface back_;
    gdi::DC dc_{&back_};
    bool heldLeft_ = false;
};

class WendroXPHScrollBar : public WendroXPScrollBar {
    Q_OBJECT
public:
    explicit WendroXPHScrollBar(QWidget* parent = nullptr) : WendroXPScrollBar(Axis::Horizontal, parent) {}
};

class WendroXPVScrollBar : public WendroXPScrollBar {
    Q_OBJECT
public:
    explicit WendroXPVScrollBar(QWidget* parent = nullptr) : WendroXPScrollBar(Axis::Vertical, parent) {}
};

} // namespace orv::skin
