/*
 * Keeps a widget's unrounded position and size in dynamic properties on the widget itself and
 * applies the rounded values as its real geometry. The single-value setters read the partner value
 * through its getter and go through move or resize, so a pair is stored and applied together.
 */
#include "document/geometry.h"

#include "basic/basic.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zuvov::geo {

namespace {
constexpr const char* kLeft = "zuvovLeft";
constexpr const char* kTop = "zuvovTop";
constexpr const char* kWidth = "zuvovWidth";
constexpr const char* kHeight = "zuvovHeight";
constexpr double kLimit = 16000000.0; // below Qt's largest widget size

double exact(const QWidget* w, const char* key, int actual)
{
    const QVariant v = w->property(key);
    if (v.isValid()) {
        const double d = v.toDouble();
        // A stored 33.33 rounds to 33 and is returned while the widget is 33 wide; at 40 the real
        // width wins.
        if (pixel(d) == actual)
            return d;
    }
    return actual;
}

double sane(double v)
{
    // NaN would pass through clamp, and converting it to int is undefined, so it becomes 0 here,
    // as do infinities.
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kLimit, kLimit);
}
} // namespace

int pixel(double v) { return static_cast<int>(orv::basic::roundHalfEven(sane(v))); }

double Left(const QWidget* w) { return exact(w, kLeft, w->x()); }
double Top(const QWidget* w) { return exact(w, kTop, w->y()); }
double Width(const QWidget* w) { return exact(w, kWidth, w->width()); }
double Height(const QWidget* w) { return exact(w, kHeight, w->height()); }

void move(QWidget* w, double left, double top)
{
    left = sane(left);
    top = sane(top);
    // Stored before the widget moves, so a handler run by the move already reads the new fraction.
    w->setProperty(kLeft, left);
    w->setProperty(kTop, top);
    w->move(pixel(left), pixel(top));
}

void resize(QWidget* w, double width, double height)
{
    width = std::max(0.0, sane(width));
    height = std::max(0.0, sane(height));
    w->setProperty(kWidth, width);
    w->setProperty(kHeight, height);
    w->resize(pixel(width), pixel(height));
}

void setLeft(QWidget* w, double v) { move(w, v, Top(w)); }
void setTop(QWidget* w, double v) { move(w, Left(w), v); }
void setWidth(QWidget* w, double v) { resize(w, v, Height(w)); }
void setHeight(QWidget* w, double v) { resize(w, Width(w), v); }

void place(QWidget* w, double left, double top, double width, double height)
{
    move(w, left, top);
    resize(w, width, height);
}

} // namespace zuvov::geo
