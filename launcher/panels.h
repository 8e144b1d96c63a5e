#pragma once
// The launcher's painted controls: UserControl3 (a gradient over its whole
// area), UserControl2 (the white panel with its banner picture and groove
// lines drawn from pattern strings) and TrackMouse (a picture with four
// mouse events, placed on no window).

#include "color/color.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;

namespace studio {

using orv::OleColor;

// A colour split by truncating division: blue = c / 65536, green = the
// rest / 256, red = what remains; a negative component becomes 0.
struct Components {
    int red = 0, green = 0, blue = 0;
};
Components splitColor(std::int32_t c);

// The colours of a gradient's n + 1 lines (i = 0 .. n): each component
// grows by (e - s) / n before each line, a negative one becomes 0, and the
// line's colour is the components rounded (halves to even), at most 255.
// Empty for n <= 0.
std::vector<OleColor> gradientColors(OleColor s, OleColor e, int n);

// Draws a pattern string ("R,c0,c1,...") at (x, y): colours one per row,
// rows 0 to R, then on at row 0 of the next column; -1 leaves a row
// undrawn. Each is a line of `length` pixels to the right (end excluded).
void drawPattern(QImage& image, const QString& pattern, int x, int y, int length);

class UserControl3 : public QWidget {
    Q_OBJECT
public:
    explicit UserControl3(QWidget* parent = nullptr);

    // Orientation 0 top to bottom, 1 left to right; any other paints nothing.
    // Returns how many lines were drawn (the last may lie past the edge).
    int Gradient(int orientation, OleColor start, OleColor end);
    void Analyze(std::int32_t color);
    Components components() const { return c_; }
    const QImage& image() const { return image_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void paintDefault();
    Components c_;
    QImage image_;
};

class UserControl2 : public QWidget {
    Q_OBJECT
public:
    explicit UserControl2(QWidget* parent = nullptr);

    static const QString kGroove;
    static const QString kHighlight;

    void LoadBMP();
    void Analyze(std::int32_t color);
    // The right half as a gradient from white to `end`, then the patterns.
    void Gradient(OleColor end);
    Components components() const { return c_; }
    const QImage& image() const { return image_; }
    QLabel* Image1() const { return banner_; }
    QString groovePattern() const { return groove_; }
    QString highlightPattern() const { return highlight_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void drawPatterns();
    void repaintPanel();
    Components c_;
    QImage image_;
    QLabel* banner_ = nullptr;
    QString groove_, highlight_;
};

class TrackMouse : public QWidget {
    Q_OBJECT
public:
    explicit TrackMouse(QWidget* parent = nullptr);
    QLabel* Image1() const { return image_; }
    void setPicture(const QImage& picture);
    // Would clear a tracking object the control never creates.
    void CloseWatch() {}

signals:
    void MouseOver();
    void MouseOut();
    void MouseLeftDown();
    void MouseLeftUp();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void raiseMouseOut() { emit MouseOut(); }
    void raiseMouseOver() { emit MouseOver(); }
    void raiseMouseLeftDown() { emit MouseLeftDown(); }
    void raiseMouseLeftUp() { emit MouseLeftUp(); }
    QLabel* image_ = nullptr;
};

// The panel's banner, 22 x 333, drawn here.
QImage bannerPicture();

} // namespace studio
