#pragma once
// The colour box's rules without a window: the colour label's texts and its
// format cycle, the blow-up picture and where it opens, the colour
// collection's slotTexts and swatch grid, and the colour collection files
// (".ovc", an INI file with one section "Colors").

#include "color/color.h"
#include "files/files.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace zuvov {

// ---- the colour label ------------------------------------------------------

// "HEX:#FF8000", "RGB: 255, 128, 0", "LONG: 33023".
QString HexText(orv::OleColor c);
QString RGBText(orv::OleColor c);
QString LongText(orv::OleColor c);
// The text of the label format that is on (hex, RGB, long tested in turn).
QString colorLabelText(orv::OleColor c, bool labelHex, bool labelRGB, bool labelLong);

enum class LabelFormat { Hex, RGB, Long };
// The format a left press on the label switches to, by the first three
// characters of its caption: "HEX" gives RGB, "RGB" long, "LON" hex; any
// other caption (the empty one at design) none.
std::optional<LabelFormat> nextLabelFormat(const QString& caption);
QString labelText(orv::OleColor c, LabelFormat format);

// ---- the blow-up -----------------------------------------------------------

inline constexpr int kBlowupWidth = 308;
inline constexpr int kBlowupHeight = 705;

// Row y of the blow-up around c: each channel 25 below c's (0 at least),
// one brighter every second row, at most 255.
orv::OleColor blowupRowColor(orv::OleColor c, int y);
// Draws the whole blow-up around c on `image` (RGB32).
void drawBlowup(QImage& image, orv::OleColor c);

enum class BlowupAnchor {
    Spectrum, // the pointer one tenth down the blow-up
    Swatch,   // the pointer nine tenths down
};
// The blow-up's top-left corner in the colour box's pixels for a press at
// `pointer`; the left edge is kept inside a box `boxWidth` wide, and at 0
// when the blow-up is the wider.
QPoint blowupPlace(QPointF pointer, QSize blowup, int boxWidth, BlowupAnchor anchor);

// ---- the colour collection -------------------------------------------------

// 78 slotTexts shown as 16 x 16 swatches, 6 across and 13 down from row 156.
class ColorCollection {
public:
    static constexpr int kSlots = 78;
    static constexpr int kGridTop = 156;
    static constexpr int kPitch = 18;
    static constexpr int kSwatch = 16;

    // `colorCount` is the program-wide ColorCount: the slot filled last,
    // 1 to 78, 0 when empty.
    explicit ColorCollection(int& colorCount) : colorCount_(colorCount) {}

    // loadselected's bookkeeping for colour c: the next slot (the 79th
    // colour goes back to slot 1) takes it; returns the swatch's place in
    // the box.
    QRect add(orv::OleColor c);
    // unloadselected: count, grid and slotTexts start afresh.
    void clear();

    int ColorCount() const { return colorCount_; }
    int SwatchX = 0;
    int SwatchY = 0;
    bool ColorsAdded = false;
    // Each slot's colour as number text with a leading blank; "" when empty.
    std::array<QString, kSlots> ColorSlots;

    // True when the point lies in the swatch area (below row 155).
    static bool inSwatchArea(int y) { return y > kGridTop - 1; }

private:
    int& colorCount_;
};

// ---- colour collection files -----------------------------------------------

inline constexpr const char* kColorFileFilter = "Zuvov Orvane files (*.ovc)|*.ovc";

// The colour a file value stands for: its leading number (text without one
// is black), rounded; nothing for numbers outside 0 ... &HFFFFFF.
std::optional<orv::OleColor> colorFileValue(const QString& value);

// The file for the slotTexts: "[Colors]" and one line " i= colour" per slot
// that holds a colour, CR LF line ends.
QByteArray colorFileBytes(const std::array<QString, ColorCollection::kSlots>& slotTexts);
// Writes the whole file through the safe replace; the old file stays on
// failure.
orv::files::WriteResult writeColorFile(const QString& path,
                                       const std::array<QString, ColorCollection::kSlots>& slotTexts);

struct ColorFileContents {
    bool ok = false;
    QString error;                      // why the file could not be read
    std::vector<orv::OleColor> colors;  // in key order, keys 0 to 77
};
// Reads keys " 0" ... " 77" of section "Colors" (blanks around keys and
// values do not matter, CR LF and LF alike), values cut at 254 characters;
// empty and out-of-range values are skipped.
ColorFileContents readColorFile(const QString& path);

} // namespace zuvov
