/*
 * Draws the chosen shape into the picture at the release; until then only a rubber band moves over
 * the view. The press stores the anchor in sx and sy as image pixels, and each step reads the
 * shape kind again from the shared tool state. Square and rectangle use ShSquare as their band,
 * circle and oval use Line1. The release draws straight on the picture's DC, so it reports the
 * changed area itself and then restores the pen width.
 */
#include "canvas/canvas_shapes.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"
#include "document/geometry.h"
#include "document/shape_control.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "gdi/gdi.h"

#include <algorithm>
#include <cmath>

namespace zuvov {

namespace {

// The values are compared with ToolState::ShapeKind, so they must not be renumbered.
enum Kind { Square = 0, Rectangle = 1, Circle = 2, Oval = 3 };

// floor keeps positions left of or above the picture outside it: -1 at factor 4 gives -1, where a
// plain cast would give 0.
int imagePx(double v, double f) { return static_cast<int>(std::floor(v / f)); }

class ShapesTool : public CanvasTool {
public:
    bool tracksChanges() const override { return true; }

    bool press(CanvasContext& c, double x, double y) override
    {
        const double f = c.factor();
        c.sx() = imagePx(x, f);
        c.sy() = imagePx(y, f);
        const int kind = toolState().ShapeKind;
        if (kind == Circle || kind == Oval) {
            c.Line1().setLine(c.sx() * f, c.sy() * f, x, y);
            c.Line1().show();
        } else {
            geo::place(&c.ShSquare(), c.sx() * f, c.sy() * f, 0, 0);
            c.ShSquare().show();
        }
        return true;
    }

    bool move(CanvasContext& c, double xd, double yd) override
    {
        const int kind = toolState().ShapeKind;
        if (kind == Circle || kind == Oval) {
            c.Line1().setLine(c.Line1().X1(), c.Line1().Y1(), xd, yd);
            c.Line1().show();
            return true;
        }
        // The anchor in view pixels, compared in single precision.
        const float f = float(c.factor());
        const float a = float(c.sx()) * f, b = float(c.sy()) * f;
        const float x = float(xd), y = float(yd);
        float left, width, top, height;
        if (a >= x) {
            left = x;
            width = a - x;
        } else {
            left = a;
            width = x - a;
        }
        // A square takes its side from the horizontal distance alone; the vertical one only
        // decides whether it lies above or below the anchor. With the anchor at (40, 40) and the
        // pointer at (70, 35), the side is 30 and the top is 40 - 30 = 10.
        if (kind == Square) {
            height = width;
            top = b >= y ? b - height : b;
        } else if (b >= y) {
            top = y;
            height = b - y;
        } else {
            top = b;
            height = y - b;
        }
        geo::place(&c.ShSquare(), left, top, width, height);
        return true;
    }

    void release(CanvasContext& c, double x, double y) override
    {
        orv::gdi::DC& dc = c.dc();
        const ToolSettings& s = c.settings();
        const double f = c.factor();
        const int X = imagePx(x, f), Y = imagePx(y, f);
        const int kind = toolState().ShapeKind;
        const bool filled = s.filled();
        const orv::OleColor color = c.curdrawcolor();
        // A filled shape gets a one-pixel pen whatever the outline setting, so a wide outline does
        // not enlarge it.
        const int pen = filled ? 1 : s.outlineWidth();
        dc.setBrushStyle(orv::gdi::BS_HOLLOW);
        dc.setPenWidth(pen);
        const orv::gdi::LineKind box = filled ? orv::gdi::LineKind::BoxFilled : orv::gdi::LineKind::Box;
        QRectF drawn;
        switch (kind) {
        case Square: {
            QWidget* band = &c.ShSquare();
            band->hide();
            // From the rubber band's geometry, not truncated.
            const double l = (geo::Left(band) - geo::Left(&c.Image1())) / f;
            const double t = (geo::Top(band) - geo::Top(&c.Image1())) / f;
            const double r = l + geo::Width(band) / f, b = t + geo::Height(band) / f;
            dc.Line(l, t, r, b, color, box);
            drawn = QRectF(QPointF(l, t), QPointF(r, b));
            break;
        }
        case Rectangle:
            c.ShSquare().hide();
            dc.Line(c.sx(), c.sy(), X, Y, color, box);
            // Normalised because a drag up or left gives a negative size, which would spoil the
            // union with the other areas below.
            drawn = QRectF(QPointF(c.sx(), c.sy()), QPointF(X, Y)).normalized();
            break;
        case Circle: {
            // The anchor is the centre and the release point lies on the rim: from (10, 10) to
            // (13, 14) the radius is sqrt(16 + 9) = 5, and the drawn box starts at (5, 5) and is
            // 10 wide.
            const float dy = float(c.sy() - Y), dx = float(c.sx() - X);
            const float r = std::sqrt(dy * dy + dx * dx);
            if (filled) {
                dc.setBrushStyle(orv::gdi::BS_SOLID);
                dc.setBrushColor(color);
            }
            dc.Circle(c.sx(), c.sy(), r, color);
            dc.setBrushStyle(orv::gdi::BS_HOLLOW);
            c.Line1().hide();
            drawn = QRectF(c.sx() - r, c.sy() - r, 2 * r, 2 * r);
            break;
        }
        case Oval: {
            if (filled) {
                dc.setBrushStyle(orv::gdi::BS_SOLID);
                dc.setBrushColor(color);
            }
            // Ellipse takes no colour argument, unlike Line and Circle, so the pen must carry it.
            dc.setPenColor(color);
            // A box dragged up or left is drawn normalised.
            const int l = std::min(c.sx(), X), t = std::min(c.sy(), Y), r = std::max(c.sx(), X), b = std::max(c.sy(), Y);
            dc.Ellipse(l, t, r, b);
            dc.setBrushStyle(orv::gdi::BS_HOLLOW);
            c.Line1().hide();
            drawn = QRectF(QPointF(l, t), QPointF(r, b));
            break;
        }
        default:
            // An unknown kind draws nothing but still clears both bands from the view.
            c.ShSquare().hide();
            c.Line1().hide();
            break;
        }
        // The anchor and release pixels keep the area from being empty when a click gives a shape
        // without size. The margin covers the pen's width: an outline of 3 adds 5 pixels on each
        // side.
        const QRect area = drawn.toAlignedRect() | QRect(c.sx(), c.sy(), 1, 1) | QRect(X, Y, 1, 1);
        c.touched(area.adjusted(-pen - 2, -pen - 2, pen + 2, pen + 2));
        // The outline width was for this shape only; later drawing gets the general thickness
        // back.
        dc.setPenWidth(s.drawThickness());
    }
};

} // namespace

std::unique_ptr<CanvasTool> makeShapesTool() { return std::make_unique<ShapesTool>(); }

} // namespace zuvov
