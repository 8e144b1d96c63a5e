#pragma once
// Rubber bands: a rectangle or a line drawn with a dotted, inverting pen over
// whatever lies beneath it, and transparent to the mouse so the view keeps
// getting the pointer.

#include <QWidget>

namespace zuvov {

class ShapeControl : public QWidget {
    Q_OBJECT
public:
    enum Kind { Rectangle, Line };
    explicit ShapeControl(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // A line's end points in its parent's pixels (the control covers them).
    void setLine(double x1, double y1, double x2, double y2);
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

} // namespace zuvov
