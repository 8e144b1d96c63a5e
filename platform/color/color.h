#pragma once
// Colours as the programs keep them: 0x00BBGGRR, red in the low byte.
// Values with the high bit set (0x8000xxxx) name a system colour, translated
// through a fixed classic-scheme table (never the desktop's palette), so that
// pictures and tests come out the same on every machine.
// Convert to Qt's 0xAARRGGBB only at the boundary (toQRgb / toQColor).

#include <QColor>
#include <QRgb>
#include <cstdint>

namespace orv {

using OleColor = std::uint32_t;

constexpr OleColor RGB(int r, int g, int b)
{
    return static_cast<OleColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(OleColor c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(OleColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(OleColor c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr bool isSystemColor(OleColor c) { return (c & 0x80000000u) != 0; }
constexpr OleColor systemColor(int index) { return 0x80000000u | static_cast<OleColor>(index); }

// Classic-scheme system colour indexes (the low byte of a 0x8000xxxx value).
namespace syscolor {
constexpr int ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3,
              Menu = 4, Window = 5, WindowFrame = 6, MenuText = 7, WindowText = 8,
              CaptionText = 9, ActiveBorder = 10, InactiveBorder = 11, AppWorkspace = 12,
              Highlight = 13, HighlightText = 14, ButtonFace = 15, ButtonShadow = 16,
              GrayText = 17, ButtonText = 18, InactiveCaptionText = 19, ButtonHighlight = 20,
              DarkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBackground = 24;
}

// A real colour for any value: system colours through the table (an unknown
// index gives black), others with the high byte dropped.
OleColor translateColor(OleColor c);

QRgb toQRgb(OleColor c);          // opaque, system colours translated
QColor toQColor(OleColor c);
OleColor fromQRgb(QRgb rgb);      // alpha dropped
OleColor fromQColor(const QColor& c);

} // namespace orv
