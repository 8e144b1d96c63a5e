/*
 * Builds each skin bitmap afresh at a fixed size, mostly by setting single pixels. Small helpers
 * turn a look, a scheme or a direction into colours and shapes. The exported functions either call
 * one helper directly or, for the scroll bars, go through resourcePicture, which maps a number to
 * a helper and its arguments. Nothing is kept between calls, so every call returns a new image.
 * The drawn images are 32-bit RGB without alpha, so cut or soft corners are ordinary coloured
 * pixels in them.
 */
#include "art.h"

#include "color/color.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orv::skin::art {

namespace {

// White is the default ground because arrowPicture leaves its four corner pixels unpainted and
// relies on it.
QImage blank(int w, int h, QRgb fill = 0xFFFFFFFFu)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Blends channel by channel: t = 0 gives a, t = 1 gives b, and from 200 to 120 at t = 0.5 a
// channel becomes 160. t is not limited here, so callers divide by their last step index to stay
// within 0 to 1.
QRgb mix(QRgb a, QRgb b, double t)
{
    auto ch = [&](int sa, int sb) { return static_cast<int>(std::lround(sa + (sb - sa) * t)); };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// The bar: a grey tube, light on top, dark below.
QImage barPiece(int w, int roundLeft, int roundRight)
{
    QImage img = blank(w, 24);
    for (int y = 0; y < 24; ++y) {
        // Row 0 is a flat highlight, so the gradient covers rows 1 to 23: the divisor 22 makes row
        // 1 exactly the light colour and row 23 exactly the dark one.
        const QRgb c = y == 0 ? qRgb(176, 176, 176) : mix(qRgb(118, 118, 122), qRgb(54, 54, 58), (y - 1) / 22.0);
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = c;
        // Only an outer end gets the dark outline; inner ends keep the row colours, so that
        // neighbouring pieces join without a visible line.
        row[0] = roundLeft ? qRgb(40, 40, 40) : row[0];
        if (roundRight)
            row[w - 1] = qRgb(40, 40, 40);
    }
    // Rounded outer corners at the top.
    auto corner = [&](int x, int y) { img.setPixel(x, y, qRgb(255, 0, 255)); };
    // Painted after the rows, because these three pixels replace both the bar and the outline
    // colour. With no alpha, the cut corner stays in the image as plain magenta.
    if (roundLeft) {
        corner(0, 0), corner(1, 0), corner(0, 1);
    }
    if (roundRight) {
        corner(w - 1, 0), corner(w - 2, 0), corner(w - 1, 1);
    }
    return img;
}

QImage buttonFace(int look)
{
    // Any look other than 1 or 2 takes the normal colours.
    const QRgb top = look == 1 ? qRgb(200, 200, 204) : look == 2 ? qRgb(96, 96, 100) : qRgb(160, 160, 164);
    const QRgb bottom = look == 1 ? qRgb(120, 120, 126) : look == 2 ? qRgb(70, 70, 74) : qRgb(92, 92, 96);
    // This fill remains as the one-pixel border, since the gradient covers only 1 to 18. Its
    // divisor 17 is the last step, so row 18 gets the full bottom colour.
    QImage img = blank(20, 20, qRgb(80, 80, 84));
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x)
            img.setPixel(x, y, mix(top, bottom, (y - 1) / 17.0));
    // Half way from the border to a lighter grey, (95, 95, 97), which softens the four corners.
    for (QPoint p : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)})
        img.setPixel(p, mix(qRgb(80, 80, 84), qRgb(110, 110, 110), 0.5));
    return img;
}

// Colour layout 0x00BBGGRR -> QRgb.
QRgb ole(OleColor c) { return toQRgb(c); }

// One entry per pixel of the bar's thickness; the first and last are equal and form the two edge
// lines. The bytes run blue, green, red: 0xE5EDEE is red 238, green 237, blue 229.
constexpr OleColor kTrack[17] = {0xE5EDEE, 0xECF1F3, 0xECF1F4, 0xEEF3F4, 0xEFF4F5, 0xF0F5F6, 0xF3F7F7, 0xF4F8F9, 0xF7F9F9,
                                 0xF8FBFB, 0xF9FBFB, 0xF9FBFB, 0xFAFDFD, 0xFBFEFE, 0xFBFEFE, 0xFBFEFE, 0xE5EDEE};
constexpr OleColor kTrackSilver[17] = {0xEEE6E5, 0xF3EEEC, 0xF4EFEC, 0xF4EFEE, 0xF5F0EF, 0xF6F1F0,
                                       0xF7F3F3, 0xF9F5F4, 0xF9F7F7, 0xFBF8F8, 0xFBF9F9, 0xFBF9F9,
                                       0xFDFAFA, 0xFEFBFB, 0xFEFBFB, 0xFEFBFB, 0xEEE6E5};
constexpr OleColor kHigh[17] = {0xC2D5D7, 0xD3DEE3, 0xD3DEE5, 0xD7E3E5, 0xDAE5E8, 0xDCE8EA, 0xE3ECEC, 0xE5EFF1, 0xECF1F1,
                                0xEFF6F6, 0xF1F6F6, 0xF1F6F6, 0xF3FAFA, 0xF6FDFD, 0xF6FDFD, 0xF6FDFD, 0xC2D5D7};
constexpr OleColor kHighSilver[17] = {0xD7C3C2, 0xE3D7D3, 0xE5D9D3, 0xE5D8D7, 0xE8DDDA, 0xEADDDC,
                                      0xECE3E3, 0xF1E7E5, 0xF1ECEC, 0xF6EFEF, 0xF6F1F1, 0xF6F1F1,
                                      0xFAF3F3, 0xFDF6F6, 0xFDF6F6, 0xFDF6F6, 0xD7C3C2};

// The reference to an array of 17 fixes the length: a table of another size does not compile, so
// the loop cannot run past its end.
QImage gradientStrip(const OleColor (&rows)[17], bool vertical)
{
    // Horizontal bar: 1 x 17, a colour per row; vertical bar: 17 x 1.
    QImage img = vertical ? blank(17, 1) : blank(1, 17);
    for (int i = 0; i < 17; ++i)
        img.setPixel(vertical ? i : 0, vertical ? 0 : i, ole(rows[i]));
    return img;
}

// Scheme 0 blue, 1 olive green, 2 silver, 3 disabled.
struct ArrowColors {
    // face and faceLow are the top and bottom of the button's gradient, frame its one-pixel
    // outline.
    QRgb face, faceLow, frame, chevron;
};

ArrowColors arrowColors(int scheme, int look)
{
    // Looks other than 1 and 2 fall to the normal colours. Any scheme outside 0 to 2 gets the
    // disabled set, whatever the look.
    switch (scheme) {
    case 0:
        if (look == 1) return {qRgb(226, 236, 255), qRgb(196, 214, 252), qRgb(120, 160, 240), qRgb(77, 97, 133)};
        if (look == 2) return {qRgb(160, 186, 240), qRgb(128, 160, 228), qRgb(110, 140, 210), qRgb(77, 97, 133)};
        return {qRgb(206, 222, 254), qRgb(180, 202, 250), qRgb(160, 184, 236), qRgb(77, 97, 133)};
    case 1:
        if (look == 1) return {qRgb(186, 206, 150), qRgb(160, 184, 120), qRgb(120, 150, 80), qRgb(255, 255, 255)};
        if (look == 2) return {qRgb(124, 148, 88), qRgb(104, 128, 70), qRgb(90, 112, 60), qRgb(255, 255, 255)};
        return {qRgb(162, 184, 124), qRgb(138, 162, 100), qRgb(112, 136, 78), qRgb(255, 255, 255)};
    case 2:
        if (look == 1) return {qRgb(252, 252, 254), qRgb(232, 232, 238), qRgb(150, 150, 160), qRgb(72, 72, 72)};
        if (look == 2) return {qRgb(214, 214, 222), qRgb(196, 196, 206), qRgb(140, 140, 150), qRgb(72, 72, 72)};
        return {qRgb(242, 242, 246), qRgb(220, 220, 228), qRgb(170, 170, 180), qRgb(72, 72, 72)};
    default:
        return {qRgb(248, 244, 232), qRgb(238, 232, 216), qRgb(216, 210, 196), qRgb(200, 200, 200)};
    }
}

// An arrow button w x h; dir 0 left, 1 right, 2 up, 3 down.
QImage arrowPicture(int scheme, int look, int dir)
{
    const bool vertical = dir >= 2;
    const int w = vertical ? 16 : 17, h = vertical ? 17 : 16;
    const ArrowColors c = arrowColors(scheme, look);
    QImage img = blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (corner)
                continue; // the white ground shows: soft corners
            // The shading runs from top to bottom for all four directions, so the light seems to
            // come from above on both bars.
            img.setPixel(x, y, edge ? c.frame : mix(c.face, c.faceLow, double(y) / (h - 1)));
        }
    // The chevron: two strokes of width 2 meeting at the tip.
    const int cx = w / 2, cy = h / 2;
    // i is the distance from the arrow's axis, t the stroke's thickness. For dir 0 the centre is
    // (8, 8): i = 0 paints x 6 and 7 on row 8, the tip, and i = 3 paints x 9 and 10 on rows 5 and
    // 11. The other directions mirror or swap the axes.
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < 2; ++t) {
            const int along = i + t - 2; // from the tip backwards
            for (int s : {-1, 1}) {
                int x, y;
                switch (dir) {
                case 0: x = cx + along; y = cy + s * i; break;
                case 1: x = cx - along; y = cy + s * i; break;
                case 2: x = cx + s * i; y = cy + along; break;
                default: x = cx + s * i; y = cy - along; break;
                }
                // Keeps the strokes off the frame. At the present sizes they stay within 5 to 11
                // anyway; the test matters once the size or the stroke length changes.
                if (x > 0 && y > 0 && x < w - 1 && y < h - 1)
                    img.setPixel(x, y, c.chevron);
            }
        }
    return img;
}

// The thumb's rounded ends, in the edge colour of the scheme's normal look.
QImage thumbEnd(int scheme, bool start, bool vertical)
{
    const QRgb edge = scheme == 0 ? ole(0xD2B59F) : scheme == 1 ? ole(0x77938B) : ole(0xA29594);
    const QRgb inner = scheme == 0 ? ole(0xFBD6C8) : scheme == 1 ? ole(0x8BB4A4) : ole(0xF1ECEC);
    const int len = start ? 2 : 3;
    QImage img = vertical ? blank(16, len) : blank(len, 16);
    for (int a = 0; a < len; ++a)        // along the bar
        for (int b = 0; b < 16; ++b) {   // across it
            QRgb c;
            // Distance from the thumb's outer end, so one set of rules serves both ends. An end
            // piece has a = 0, 1, 2 giving outer 2, 1, 0: a half-whitened column, the inner
            // colour, then the edge.
            const int outer = start ? a : len - 1 - a;
            if (outer == 0)
                c = (b == 0 || b == 15) ? qRgb(255, 255, 255) : edge;
            else if (b == 0 || b == 15)
                c = edge;
            else
                c = outer == 1 ? inner : mix(inner, qRgb(255, 255, 255), 0.5);
            img.setPixel(vertical ? b : a, vertical ? a : b, c);
        }
    return img;
}

} // namespace

QImage titleBarLeft() { return barPiece(25, 1, 0); }
QImage titleBarMid() { return barPiece(46, 0, 0); }
QImage titleBarRight() { return barPiece(29, 0, 1); }

QImage closeButton(int look)
{
    QImage img = buttonFace(look);
    const QRgb ink = look == 2 ? qRgb(220, 220, 220) : qRgb(250, 250, 250);
    // Two diagonals mirrored about the centre by 19 - i. The second pass thickens one downwards
    // and the other upwards, so the cross covers rows 4 to 15 and stays clear of the border.
    for (int i = 5; i <= 14; ++i)
        for (int t = 0; t < 2; ++t) {
            img.setPixel(i, std::min(19, i + t), ink);
            img.setPixel(i, std::max(0, 19 - i - t), ink);
        }
    return img;
}

QImage minButton(int look)
{
    QImage img = buttonFace(look);
    const QRgb ink = look == 2 ? qRgb(220, 220, 220) : qRgb(250, 250, 250);
    for (int x = 5; x <= 14; ++x)
        for (int y = 12; y <= 13; ++y)
            img.setPixel(x, y, ink);
    return img;
}

QImage defaultIcon()
{
    // A note on a dark disc.
    QImage img = blank(16, 16, qRgb(40, 40, 48));
    QPainter p(&img);
    // Without a pen the shapes are pure fills, so the one-pixel-wide stem and flag keep exactly
    // the given size.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 150, 230));
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(4, 9, 4, 3);
    p.drawRect(7, 3, 1, 8);
    p.drawRect(7, 3, 4, 1);
    return img;
}

QImage resourcePicture(int id)
{
    // Horizontal bar.
    struct Range {
        int first, scheme, dir;
    };
    // Each entry covers three consecutive numbers, one per look in the order normal, hover,
    // pressed. The ranges must not overlap each other or the cases below, because the first match
    // returns.
    static constexpr Range arrows[] = {
        {9301, 0, 0}, {9304, 0, 1}, {9309, 1, 0}, {9312, 1, 1}, {9317, 2, 0}, {9320, 2, 1},
        {9136, 0, 2}, {9139, 0, 3}, {9147, 1, 2}, {9150, 1, 3}, {9159, 2, 2}, {9162, 2, 3},
    };
    // For 9310 the entry starting at 9309 matches: scheme 1, look 1, dir 0, the olive green left
    // arrow under the pointer.
    for (const Range& r : arrows)
        if (id >= r.first && id < r.first + 3)
            return arrowPicture(r.scheme, id - r.first, r.dir);
    switch (id) {
    case 9262: return arrowPicture(3, 0, 0);
    case 9263: return arrowPicture(3, 0, 1);
    case 9260: return arrowPicture(3, 0, 2);
    case 9261: return arrowPicture(3, 0, 3);
    case 9308: return thumbEnd(0, true, false);
    case 9316: return thumbEnd(1, true, false);
    case 9324: return thumbEnd(2, true, false);
    case 9307: return thumbEnd(0, false, false);
    case 9315: return thumbEnd(1, false, false);
    case 9323: return thumbEnd(2, false, false);
    case 9131: return thumbEnd(0, true, true);
    case 9142: return thumbEnd(1, true, true);
    case 9154: return thumbEnd(2, true, true);
    case 9132: return thumbEnd(0, false, true);
    case 9143: return thumbEnd(1, false, true);
    case 9155: return thumbEnd(2, false, true);
    case 9266: return gradientStrip(kTrack, false);
    case 9267: return gradientStrip(kTrackSilver, false);
    case 9268: return gradientStrip(kHigh, false);
    case 9269: return gradientStrip(kHighSilver, false);
    case 9130: return gradientStrip(kTrack, true);
    case 9153: return gradientStrip(kTrackSilver, true);
    case 9264: return gradientStrip(kHigh, true);
    case 9265: return gradientStrip(kHighSilver, true);
    default: return {};
    }
}

} // namespace orv::skin::art
