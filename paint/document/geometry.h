#pragma once
// Fractional placement of controls. The Parts size views in fractions of a
// pixel (a 100-pixel picture at 1:3 is 33.33... pixels wide) and read those
// values back. A widget can only be placed on whole pixels, so the exact
// value is kept beside it and returned while the widget still stands where
// that value put it; once something else moves or resizes the widget, its
// real geometry counts again.

class QWidget;

namespace zuvov::geo {

double Left(const QWidget* w);
double Top(const QWidget* w);
double Width(const QWidget* w);
double Height(const QWidget* w);

void setLeft(QWidget* w, double v);
void setTop(QWidget* w, double v);
void setWidth(QWidget* w, double v);
void setHeight(QWidget* w, double v);
void move(QWidget* w, double left, double top);
void resize(QWidget* w, double width, double height);
void place(QWidget* w, double left, double top, double width, double height);

// The whole pixel a fractional coordinate is shown at.
int pixel(double v);

} // namespace zuvov::geo
