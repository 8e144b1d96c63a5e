#include "color/color.h"

namespace orv {

namespace {
// The classic Windows colour scheme, indexes 0..30 (COLOR_*), as 0x00BBGGRR.
constexpr OleColor kClassic[] = {
    RGB(212, 208, 200), // 0 scroll bar
    RGB(58, 110, 165),  // 1 desktop
    RGB(10, 36, 106),   // 2 active caption
    RGB(128, 128, 128), // 3 inactive caption
    RGB(212, 208, 200), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(0, 0, 0),       // 6 window frame
    RGB(0, 0, 0),       // 7 menu text
    RGB(0, 0, 0),       // 8 window text
    RGB(255, 255, 255), // 9 caption text
    RGB(212, 208, 200), // 10 active border
    RGB(212, 208, 200), // 11 inactive border
    RGB(128, 128, 128), // 12 application workspace
    RGB(10, 36, 106),   // 13 highlight
    RGB(255, 255, 255), // 14 highlight text
    RGB(212, 208, 200), // 15 button face
    RGB(128, 128, 128), // 16 button shadow
    RGB(128, 128, 128), // 17 grey text
    RGB(0, 0, 0),       // 18 button text
    RGB(212, 208, 200), // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(64, 64, 64),    // 21 3D dark shadow
    RGB(212, 208, 200), // 22 3D light
    RGB(0, 0, 0),       // 23 tooltip text
    RGB(255, 255, 225), // 24 tooltip background
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 0, 128),     // 26 hot-tracked item
    RGB(166, 202, 240), // 27 gradient active caption
    RGB(192, 192, 192), // 28 gradient inactive caption
    RGB(49, 106, 197),  // 29 menu highlight
    RGB(236, 233, 216), // 30 menu bar
};
} // namespace

OleColor translateColor(OleColor c)
{
    if (!isSystemColor(c))
        return c & 0x00FFFFFFu;
    const OleColor idx = c & 0xFFFFu;
    if ((c & 0x7FFF0000u) != 0 || idx >= sizeof kClassic / sizeof kClassic[0])
        return RGB(0, 0, 0);
    return kClassic[idx];
}

QRgb toQRgb(OleColor c)
{
    const OleColor t = translateColor(c);
    return qRgb(redOf(t), greenOf(t), blueOf(t));
}

QColor toQColor(OleColor c) { return QColor::fromRgb(toQRgb(c)); }

OleColor fromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

OleColor fromQColor(const QColor& c) { return fromQRgb(c.rgb()); }

} // namespace orv
