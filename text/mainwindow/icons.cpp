/*
 * Paints the 16 x 16 toolbar pictures with QPainter instead of loading images. toolbarIcon hands a
 * painter on a transparent pixmap to draw, which compares the tooltip with a chain of names and
 * builds the matching picture from plain shapes and a few small helpers. The tooltip text is
 * therefore the key: a reworded button loses its picture without any error, because an unmatched
 * name paints nothing. The helpers leave their pen, brush or font set on the shared painter, and
 * some branches rely on that.
 */
#include "icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace textorvane::icons {

namespace {

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(30, 80, 170);
const QColor kYellow(250, 220, 90);

// QPainter's outline reaches one pixel past a rectangle's width and height, so the size is cut by
// one to stay inside r. QRect(3, 1, 10, 14) is drawn as 9 x 13 and covers x 3 to 12 and y 1 to 14.
void page(QPainter& p, const QRect& r)
{
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void lines(QPainter& p, int x, int y, int w, int n, int step = 2)
{
    p.setPen(kInk);
    // Both end points are painted, hence the - 1: x 4 and w 7 cover x 4 to 10. With n 3 and step 2
    // from y 5, the rows are 5, 7 and 9.
    for (int k = 0; k < n; ++k)
        p.drawLine(x, y + k * step, x + w - 1, y + k * step);
}

void glyph(QPainter& p, const QString& text, bool bold, bool italic, const QColor& color = kInk,
           int size = 11, const QRect& box = QRect(0, 0, 16, 16))
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Set in pixels rather than points, so the letter fills the same part of the picture whatever
    // the screen's DPI.
    f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void window(QPainter& p, const QRect& r)
{
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The title bar goes on after the frame and one pixel inside it, so the outline stays visible
    // around it.
    p.fillRect(r.left() + 1, r.top() + 1, r.width() - 2, 2, kBlue);
}

void draw(QPainter& p, const QString& name)
{
    if (name == QLatin1String("New")) {
        page(p, QRect(3, 1, 10, 14));
    } else if (name == QLatin1String("Open")) {
        p.setPen(kInk);
        p.setBrush(kYellow);
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 3, 5, 1);
    } else if (name == QLatin1String("Save")) {
        p.setPen(kInk);
        p.setBrush(kBlue);
        p.drawRect(1, 1, 13, 13);
        p.fillRect(4, 2, 8, 5, kPaper);
        p.fillRect(5, 10, 6, 4, QColor(200, 200, 200));
    } else if (name == QLatin1String("Print") || name == QLatin1String("Print preview")) {
        p.setPen(kInk);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 6, 13, 6);
        page(p, QRect(4, 1, 8, 6));
        if (name == QLatin1String("Print preview")) {
            // The brush is cleared so that the printer and its page still show through the lens.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kBlue, 2));
            p.drawEllipse(7, 8, 6, 6);
        }
    } else if (name == QLatin1String("Cut")) {
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(4, 1, 11, 10);
        p.drawLine(11, 1, 4, 10);
        // No brush has been set in this branch, so the painter's initial empty one leaves the two
        // rings hollow.
        p.drawEllipse(1, 10, 5, 5);
        p.drawEllipse(9, 10, 5, 5);
    } else if (name == QLatin1String("Copy")) {
        page(p, QRect(1, 1, 9, 11));
        // Drawn second so that its white fill hides the corner of the sheet behind it.
        page(p, QRect(6, 4, 9, 11));
    } else if (name == QLatin1String("Paste")) {
        p.setPen(kInk);
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(2, 2, 11, 13);
        page(p, QRect(6, 6, 9, 9));
    } else if (name == QLatin1String("Find/Replace/Go to...")) {
        p.setPen(QPen(kInk, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
    } else if (name == QLatin1String("Font color")) {
        // The box starts at y -2 and is 14 high, which centres the letter on y 5 instead of 8 and
        // leaves rows 12 to 14 for the colour bar.
        glyph(p, QStringLiteral("A"), true, false, kInk, 11, QRect(0, -2, 16, 14));
        p.fillRect(2, 12, 12, 3, QColor(220, 0, 0));
    } else if (name == QLatin1String("Upper case")) {
        glyph(p, QStringLiteral("AB"), true, false, kInk, 9);
    } else if (name == QLatin1String("Lower case")) {
        glyph(p, QStringLiteral("ab"), true, false, kInk, 10);
    } else if (name == QLatin1String("Bold")) {
        glyph(p, QStringLiteral("B"), true, false);
    } else if (name == QLatin1String("Italic")) {
        glyph(p, QStringLiteral("I"), false, true);
    } else if (name == QLatin1String("Underline")) {
        glyph(p, QStringLiteral("U"), false, false, kInk, 11, QRect(0, -1, 16, 14));
        // Uses the ink pen that glyph has just left on the painter.
        p.drawLine(3, 14, 12, 14);
    } else if (name == QLatin1String("Strikethru")) {
        glyph(p, QStringLiteral("S"), false, false);
        p.setPen(QColor(200, 0, 0));
        p.drawLine(2, 8, 13, 8);
    } else if (name.startsWith(QLatin1String("Align"))) {
        p.setPen(kInk);
        for (int k = 0; k < 5; ++k) {
            // Rows alternate between 12 and 8 pixels at y 3, 6, 9, 12 and 15. Right alignment
            // starts them at 14 - w, so 2 or 6, and centring at 8 - w / 2, so 2 or 4. A name that
            // begins with "Align" but ends in neither left nor right is drawn centred.
            const int w = k % 2 ? 8 : 12;
            const int x = name.endsWith(QLatin1String("left")) ? 2
                        : name.endsWith(QLatin1String("right")) ? 14 - w : 8 - w / 2;
            p.drawLine(x, 3 + k * 2 + k, x + w - 1, 3 + k * 2 + k);
        }
    } else if (name == QLatin1String("Time and date")) {
        p.setPen(kInk);
        p.setBrush(kPaper);
        p.drawEllipse(1, 1, 13, 13);
        p.drawLine(8, 8, 8, 3);
        p.drawLine(8, 8, 11, 10);
    } else if (name == QLatin1String("Picture")) {
        p.setPen(kInk);
        p.setBrush(QColor(170, 210, 250));
        p.drawRect(1, 2, 13, 11);
        QPainterPath hill;
        hill.moveTo(2, 13);
        hill.lineTo(6, 7);
        hill.lineTo(9, 10);
        hill.lineTo(11, 8);
        hill.lineTo(14, 13);
        p.fillPath(hill, QColor(60, 140, 60));
    } else if (name == QLatin1String("Symbols")) {
        glyph(p, QString(QChar(0x03A9)), false, false, kInk, 12);
    } else if (name == QLatin1String("Enumeration sign")) {
        p.setBrush(kInk);
        for (int k = 0; k < 3; ++k) {
            p.drawEllipse(2, 2 + k * 5, 2, 2);
            lines(p, 6, 3 + k * 5, 8, 1);
        }
    } else if (name == QLatin1String("SubScript") || name == QLatin1String("SuperScript")) {
        glyph(p, QStringLiteral("x"), false, false, kInk, 11, QRect(0, 1, 11, 14));
        // The two commands differ only in the box of the small digit, which starts at y 8 for the
        // lower position and y 0 for the upper.
        glyph(p, QStringLiteral("2"), false, false, kBlue, 7,
              name == QLatin1String("SubScript") ? QRect(9, 8, 7, 8) : QRect(9, 0, 7, 8));
    } else if (name == QLatin1String("Sticky note")) {
        p.setPen(kInk);
        p.setBrush(kYellow);
        p.drawRect(2, 2, 11, 11);
        lines(p, 4, 5, 7, 3, 2);
    } else if (name == QLatin1String("Encrypt/Decrypt text")) {
        p.setPen(kInk);
        p.setBrush(kYellow);
        p.drawRect(3, 7, 10, 7);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
        // ellipse, running from its right end to its left.
        p.drawArc(5, 2, 6, 9, 0, 180 * 16);
    } else if (name == QLatin1String("Cascade")) {
        window(p, QRect(1, 1, 9, 8));
        window(p, QRect(5, 6, 10, 9));
    } else if (name == QLatin1String("Tile horizontal")) {
        window(p, QRect(1, 1, 14, 7));
        window(p, QRect(1, 8, 14, 7));
    } else if (name == QLatin1String("Tile vertical")) {
        window(p, QRect(1, 1, 7, 14));
        window(p, QRect(8, 1, 7, 14));
    } else if (name == QLatin1String("Help")) {
        glyph(p, QStringLiteral("?"), true, false, kBlue, 13);
    } else if (name == QLatin1String("About")) {
        p.setPen(kBlue);
        p.setBrush(kBlue);
        p.drawEllipse(1, 1, 13, 13);
        glyph(p, QStringLiteral("i"), true, false, kPaper, 11);
    }
}

} // namespace

QIcon toolbarIcon(const QString& tooltip)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, tooltip);
    // The painter is ended first, because a pixmap should not be copied while it is still being
    // painted on.
    p.end();
    return QIcon(pm);
}

} // namespace textorvane::icons
