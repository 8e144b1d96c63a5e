/*
 * Holds two vertical lines in twips, stretches them to the widget's height on every resize, and
 * converts them to pixels only when drawing.
 */
#include "line3d.h"

#include "units/units.h"

#include <QPainter>

namespace orv::skin {

ucVertical3DLine::ucVertical3DLine(QWidget* parent) : QWidget(parent)
{
    lines_[0] = {RGB(128, 128, 128), 0, 0, 0, 0};
    lines_[1] = {RGB(255, 255, 255), 15, 15, 15, 0};
    // Must follow the two assignments: layoutLines fills in only the grey colour and the lower
    // ends.
    layoutLines();
}

void ucVertical3DLine::layoutLines()
{
    const int w = units::twipsToPixelsX(90);
    // setFixedWidth can bring another resizeEvent and so another call of this method; the test
    // ends that recursion once the width fits.
    if (width() != w)
        setFixedWidth(w);
    lines_[0].color = RGB(128, 128, 128);
    const int h = units::pixelsToTwipsY(height());
    lines_[0].y2 = h;
    lines_[1].y2 = h;
}

void ucVertical3DLine::resizeEvent(QResizeEvent*) { layoutLines(); }

QImage ucVertical3DLine::render(OleColor background) const
{
    QImage img(width(), height(), QImage::Format_RGB32);
    img.fill(toQRgb(background));
    for (const LineShape& l : lines_) {
        const int x = units::twipsToPixelsX(l.x1);
        const int y0 = units::twipsToPixelsY(l.y1), y1 = units::twipsToPixelsY(l.y2);
        // y1 is exclusive, so a line ending at the control's height stops on its last row.
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            if (x >= 0 && x < img.width())
                img.setPixel(x, y, toQRgb(l.color));
    }
    return img;
}

void ucVertical3DLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (const LineShape& l : lines_) {
        const int x = units::twipsToPixelsX(l.x1);
        const int y0 = units::twipsToPixelsY(l.y1), y1 = units::twipsToPixelsY(l.y2);
        if (y1 > y0)
            p.fillRect(x, y0, 1, y1 - y0, toQColor(l.color));
    }
}

} // namespace orv::skin
