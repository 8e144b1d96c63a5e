#pragma once
// XP_ProgressBar: a progress bar that paints itself completely in one of ten
// styles (`Scrolling`), optionally with its percentage ("N %", "Searching.."
// in the searching style). Styles 0 to 2 (the XP family) also run
// vertically. All drawing goes to an off-screen surface that never shrinks
// and reaches the window in one copy; the line, gradient and copy
// primitives are public for hosts that draw elsewhere.
//
// The value/percentage conversion is (v - Min) x 100 / (max - Min), rounded
// half to even, and back; with max equal to Min, or a result beyond 32 bits,
// the percentage stays and nothing is drawn.

#include "color/color.h"
#include "forms/property_bag.h"
#include "gdi/gdi.h"

#include <QFont>
#include <QImage>
#include <QWidget>

namespace orv::skin {

class XP_ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit XP_ProgressBar(QWidget* parent = nullptr);

    void DrawProgressBar();
    void DrawLine(int x, int y, int Width, int Height, gdi::DC& cHdc, OleColor Color);
    void DrawGradient(OleColor& lEndColor, OleColor& lStartcolor, int x, int y, int X2, int Y2, gdi::DC& hdc,
                      bool& bH);
    void pDraw(gdi::DC& hdc, int xSrc, int ySrc, int WidthSrc, int HeightSrc, int xDst, int yDst);

    void setBrushStyle(long v);
    long brushStyleValue() const { return brushStyle_; }
    OleColor Color() const { return color_; }
    void setColor(OleColor c);
    QFont Font() const { return font_; }
    void setFont(const QFont& f) { font_ = f; }
    QWidget* hWnd() const { return hwnd_; }
    void setHWnd(QWidget* w) { hwnd_ = w; }
    // The drawing context: the surface when there is one, else the window's own.
    gdi::DC& hdc() { return surfaceInUse_ ? surfaceDc_ : ownDc_; }
    // Writing hdc only makes the surface ready for the current size.
    void setHdc(long) { prepareSurface(); }
    QImage Image() const { return image_; }
    void setImage(const QImage& picture);
    long Min() const { return min_; }
    void setMin(long v);
    long max() const { return max_; }
    void setMax(long v);
    long Orientation() const { return orientation_; }
    void setOrientation(long v);
    long Scrolling() const { return style_; }
    void setScrolling(long v);
    bool ShowText() const { return showText_; }
    void setShowText(bool v);
    long value() const;
    void setValue(long v);

    long percentage() const { return percent_; }
    bool surfaceInUse() const { return surfaceInUse_; }
    QSize surfaceSize() const { return surface_.size(); }
    // What the window shows.
    const gdi::Surface& windowImage() const { return own_; }
    // The text rectangle of the last drawing.
    QRect textRect() const { return textRect_; }
    QString text() const;

    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    static OleColor LightenColor(OleColor c, int amount);
    static OleColor BlendColors(OleColor first, OleColor second, int weight);

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void prepareSurface();
    OleColor L(int a) const { return LightenColor(color_, a); }
    OleColor D(int w) const { return BlendColors(color_, RGB(0, 0, 0), w); }
    void fillBox(int l, int t, int r, int b, OleColor c);
    void frameBox(int l, int t, int r, int b, OleColor c);
    void gradient(OleColor first, OleColor second, int x, int y, int x2, int y2, bool bH);
    void drawStyle();
    void LayoutXPBar();
    void DrawXPFill();
    void DrawXPSeparators();
    void DrawXPFrame();
    void DrawPercentText();
    void drawTextClipped(const QString& t, OleColor colour, const QRect& clip);

    QWidget* hwnd_ = nullptr;
    OleColor color_ = 0;
    long max_ = 100, min_ = 0, percent_ = 0;
    bool showText_ = false;
    long style_ = 0, orientation_ = 0, brushStyle_ = 0;
    QImage image_;
    QFont font_;
    bool surfaceInUse_ = false;
    gdi::Surface surface_, own_;
    gdi::DC surfaceDc_{&surface_}, ownDc_{&own_};
    double fill_ = 0;
    int W_ = 0, H_ = 0;
    int end_ = 0, top_ = 0, block_ = 0, gap_ = 2;
    QRect textRect_;
};

} // namespace orv::skin
