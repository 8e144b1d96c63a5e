#pragma once
// A ruler strip of the image window. It draws the marks of the picture's
// pixels that are on screen at paint time (never a bitmap of the whole
// zoomed length), from an origin that moves with the view, and the pointer
// mark.

#include "document/view_layout.h"

#include <QWidget>

namespace zuvov {

class RulerStrip : public QWidget {
    Q_OBJECT
public:
    RulerStrip(layout::RulerSide side, QWidget* parent = nullptr);

    layout::RulerSide side() const { return side_; }

    // What drawrulers sets: the picture's length in pixels, the zoom, where
    // the ruler image starts in the strip (ImgTrule's Left / ImgLrule's Top)
    // and its length (the view's length + 10).
    void setScale(int pictureLength, double factor);
    void setImageOrigin(double origin);
    void setImageLength(double length);
    double imageOrigin() const { return origin_; }
    double imageLength() const { return imageLength_; }
    int pictureLength() const { return length_; }
    double factor() const { return factor_; }

    // The pointer mark (LineX / LineY) at a strip position.
    void setMark(double pos);
    double mark() const { return mark_; }

    // The marks a paint of strip positions [from, to) would draw, in strip
    // coordinates along the ruler.
    layout::RulerMarks visibleMarks(double from, double to) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    layout::RulerSide side_;
    int length_ = 0;
    double factor_ = 1;
    double origin_ = 0;
    double imageLength_ = 0;
    double mark_ = 0;
};

// The ruler's back colour, &H00EAFFFF.
QColor rulerBackColor();

} // namespace zuvov
