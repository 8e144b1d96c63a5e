#pragma once
// ucVertical3DLine: an etched vertical separator, a grey line with a white
// one a pixel to its right and a pixel lower. Always 90 twips wide; around
// the two lines the host window shows through.

#include "color/color.h"

#include <QWidget>

namespace orv::skin {

class ucVertical3DLine : public QWidget {
    Q_OBJECT
public:
    explicit ucVertical3DLine(QWidget* parent = nullptr);

    struct LineShape {
        OleColor color;
        int x1, y1, x2, y2; // twips
    };
    const LineShape& line(int index) const { return lines_[index & 1]; }
    // The lines as drawn, on an image of the control's size.
    QImage render(OleColor background) const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutLines();
    LineShape lines_[2];
};

} // namespace orv::skin
