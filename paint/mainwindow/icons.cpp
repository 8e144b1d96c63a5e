/*
 * Draws the toolbar pictures with QPainter calls instead of loading them. mainToolbar sets up an
 * antialiased painter on a clear 24 x 24 pixmap and passes it to one helper picked by button
 * number; the coordinates in the helpers are pixels of that square. Each helper sets the pen and
 * brush it needs, and later shapes cover earlier ones, so the order of calls within a helper
 * matters. imageList2Image takes another way: it draws without helpers on a 16 x 16 grey ground
 * and then turns that grey transparent, and imageList2 wraps the result in an icon.
 */
#include "mainwindow/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace zuvov::icons {

namespace {

const QColor kInk(40, 40, 48);
const QColor kPaper(252, 252, 246);
// Shared by the disk, the two arrows, the bucket's drop and the help mark, so a change here alters
// them all.
const QColor kAccent(30, 110, 200);
const QColor kWarm(220, 120, 40);

void page(QPainter& p)
{
    // The sheet lacks its top right corner, cut from (15, 2) to (19, 6); the polyline below draws
    // the fold inside the cut.
    QPolygonF sheet({{5, 2}, {15, 2}, {19, 6}, {19, 22}, {5, 22}});
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.drawPolyline(QPolygonF({{15, 2}, {15, 6}, {19, 6}}));
}

void folder(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(QPolygonF({{2, 7}, {8, 7}, {10, 9}, {21, 9}, {21, 20}, {2, 20}}));
    p.setBrush(QColor(250, 220, 120));
    p.drawPolygon(QPolygonF({{2, 20}, {5, 12}, {23, 12}, {21, 20}}));
}

void disk(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kAccent);
    p.drawRect(QRectF(3, 3, 18, 18));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(6, 14, 12, 7));
}

void scissors(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6));
    p.drawLine(QPointF(7, 3), QPointF(15, 15));
    p.drawLine(QPointF(17, 3), QPointF(9, 15));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 40, 40), 1.6));
    p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
    p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
}

void copySheets(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 3, 11, 14));
    p.drawRect(QRectF(9, 8, 11, 14));
    // Three lines at y 12, 15 and 18, inside the front sheet, which spans x 9 to 20 and y 8 to 22.
    for (int y = 12; y <= 18; y += 3)
        p.drawLine(QPointF(11, y), QPointF(18, y));
}

void clipboardPaste(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(4, 4, 14, 18));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(8, 2, 6, 4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 9, 11, 13));
}

void arrow(QPainter& p, bool redo)
{
    // Redo is the undo arrow mirrored: x becomes 24 - x, so the tip at (2, 10) lands at (22, 10).
    // The transform is not restored, so anything drawn later with this painter would be mirrored
    // too.
    if (redo) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kAccent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The path is open, and a brush would fill the area it half encloses; only the head below is
    // filled.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(6, 10);
    path.lineTo(15, 10);
    path.cubicTo(22, 10, 22, 20, 15, 20);
    path.lineTo(10, 20);
    p.drawPath(path);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{2, 10}, {8, 5}, {8, 15}}));
}

void mousePointer(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{7, 3}, {7, 19}, {11, 15}, {14, 21}, {16, 20}, {13, 14}, {18, 14}}));
}

void dashedBox(QPainter& p)
{
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 5, 16, 14));
}

void lasso(QPainter& p)
{
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 10), 8, 6);
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(QPointF(8, 15), QPointF(6, 21));
}

void pencil(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(240, 190, 60));
    // Shaft and tip share the edge (4, 14) to (9, 19), so a change to one must be made in both.
    p.drawPolygon(QPolygonF({{15, 3}, {20, 8}, {9, 19}, {4, 14}}));
    p.setBrush(QColor(250, 220, 170));
    p.drawPolygon(QPolygonF({{4, 14}, {9, 19}, {3, 21}}));
}

void eraser(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(240, 130, 150));
    p.drawPolygon(QPolygonF({{12, 4}, {21, 11}, {14, 20}, {5, 13}}));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({{5, 13}, {14, 20}, {11, 23}, {2, 16}}));
}

void bucket(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawPolygon(QPolygonF({{4, 11}, {11, 4}, {19, 12}, {12, 19}}));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(20, 18), 2.5, 3.5);
}

void line(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
}

void polyline(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{3, 19}, {8, 6}, {14, 15}, {21, 4}}));
}

void shapes(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(120, 190, 90));
    p.drawRect(QRectF(3, 3, 11, 11));
    p.setBrush(kWarm);
    p.drawEllipse(QRectF(10, 10, 11, 11));
}

void brush(QPainter& p)
{
    // The gradient runs from corner to corner of the 24-pixel square, so its middle colour, green,
    // falls on the disc's centre (12, 12).
    QLinearGradient g(0, 0, 24, 24);
    g.setColorAt(0, QColor(230, 60, 60));
    g.setColorAt(0.5, QColor(60, 200, 80));
    g.setColorAt(1, QColor(60, 90, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(9, 9), 2.5, 2.5);
}

void picker(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(180, 220, 240));
    p.drawPolygon(QPolygonF({{14, 7}, {17, 10}, {7, 20}, {4, 20}, {4, 17}}));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(18, 6), 3.5, 3.5);
}

void magnifier(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(220, 240, 255));
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    // Starts about 7.07 from the lens centre, just where the rim ends (radius 6 plus half the
    // 2-wide pen); the round cap reaches back and closes the joint.
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
}

void textA(QPainter& p)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{4, 21}, {12, 3}, {20, 21}}));
    // At y 14 the legs stand at about x 7.1 and 16.9; the bar's square caps add 1.1 at each end
    // and so close the gaps.
    p.drawLine(QPointF(7.5, 14), QPointF(16.5, 14));
}

void helpMark(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    q.moveTo(8.5, 9);
    q.cubicTo(8.5, 4.5, 15.5, 4.5, 15.5, 9);
    q.cubicTo(15.5, 12, 12, 12, 12, 15);
    p.drawPath(q);
    // A point comes out as wide as the pen, so the round cap makes this a dot 2.4 pixels across.
    p.drawPoint(QPointF(12, 18.5));
}

void info(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 90));
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(12, 7));
    p.drawLine(QPointF(12, 11), QPointF(12, 18));
}

} // namespace

QIcon mainToolbar(int button)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (button) {
    case 1: page(p); break;
    case 2: folder(p); break;
    case 3: disk(p); break;
    case 4: scissors(p); break;
    case 5: copySheets(p); break;
    case 6: clipboardPaste(p); break;
    case 7: arrow(p, false); break;
    case 8: arrow(p, true); break;
    case 9: mousePointer(p); break;
    case 10: dashedBox(p); break;
    case 11: lasso(p); break;
    case 12: pencil(p); break;
    case 13: eraser(p); break;
    case 14: bucket(p); break;
    case 15: line(p); break;
    case 16: polyline(p); break;
    case 17: shapes(p); break;
    case 18: brush(p); break;
    case 19: picker(p); break;
    case 20: magnifier(p); break;
    case 21: textA(p); break;
    case 22: helpMark(p); break;
    case 23: info(p); break;
    // An unknown number leaves the pixmap clear, so the caller gets a blank icon, not a null one.
    default: break;
    }
    p.end();
    return QIcon(pm);
}

QImage imageList2Image(int picture)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    // From 6 on the pictures come in pairs: the even number is the outline and the odd one after
    // it the same shape filled, so 8 is hollow and 9 filled.
    const bool filled = picture >= 6 && picture % 2 == 1;
    if (filled)
        p.setBrush(QColor(30, 110, 200));
    switch (picture) {
    case 1: p.setPen(Qt::NoPen); p.setBrush(ink); p.drawEllipse(QRect(4, 4, 8, 8)); break;
    case 2: p.drawLine(3, 3, 12, 12); break;
    case 3: p.drawLine(3, 12, 12, 3); break;
    case 4: p.drawLine(2, 8, 13, 8); break;
    case 5: p.drawLine(8, 2, 8, 13); break;
    case 6: case 7: p.setPen(QPen(ink, 1)); p.drawRect(3, 3, 9, 9); break;
    case 8: case 9: p.setPen(QPen(ink, 1)); p.drawRect(1, 4, 13, 7); break;
    case 10: case 11: p.setPen(QPen(ink, 1)); p.setRenderHint(QPainter::Antialiasing); p.drawEllipse(QRectF(2.5, 2.5, 10, 10)); break;
    case 12: case 13: p.setPen(QPen(ink, 1)); p.setRenderHint(QPainter::Antialiasing); p.drawEllipse(QRectF(0.5, 4.5, 14, 7)); break;
    default: break;
    }
    p.end();
    // The mask colour is transparent.
    for (int y = 0; y < img.height(); ++y) {
        // Only exact matches are cleared, whatever their alpha; edge pixels that antialiasing
        // mixed with the grey stay opaque. Reading the row as QRgb relies on the 32-bit format
        // chosen above.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xC0C0C0)
                row[x] = 0;
    }
    return img;
}

QIcon imageList2(int picture) { return QIcon(QPixmap::fromImage(imageList2Image(picture))); }

} // namespace zuvov::icons
