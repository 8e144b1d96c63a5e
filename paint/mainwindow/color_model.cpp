/*
 * Turns colours into label texts, paints and places the gradient blow-up, and keeps collected
 * colours in slots that can be written to and read from an INI file. The free functions keep no
 * state and work on the colour, image or texts passed in. ColorCollection holds the state, and its
 * count lives outside the object, reached through a reference. Slot texts go to writeColorFile as
 * they stand, while readColorFile hands back plain numbers, which a caller must pass through add
 * to fill the slots again.
 */
#include "mainwindow/color_model.h"

#include "basic/basic.h"
#include "ini/ini.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace zuvov {

namespace {

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

const QString kSection = QStringLiteral("Colors");

QString slotKey(int i) { return orv::basic::Str(i); }

} // namespace

// ---- the colour label ------------------------------------------------------

QString HexText(orv::OleColor c)
{
    // Red sits in the low byte of the number and blue in the highest of the three, so the channels
    // are taken out one by one: 33023 is &H0080FF, which gives red FF, green 80, blue 00.
    return QStringLiteral("HEX:#") + hex2(orv::redOf(c)) + hex2(orv::greenOf(c)) + hex2(orv::blueOf(c));
}

QString RGBText(orv::OleColor c)
{
    using orv::basic::Str;
    return QStringLiteral("RGB:") + Str(orv::redOf(c)) + QLatin1Char(',') + Str(orv::greenOf(c)) + QLatin1Char(',') +
           Str(orv::blueOf(c));
}

QString LongText(orv::OleColor c) { return QStringLiteral("LONG:") + orv::basic::Str(static_cast<long long>(c)); }

QString colorLabelText(orv::OleColor c, bool labelHex, bool labelRGB, bool labelLong)
{
    if (labelHex)
        return HexText(c);
    if (labelRGB)
        return RGBText(c);
    if (labelLong)
        return LongText(c);
    return QString();
}

std::optional<LabelFormat> nextLabelFormat(const QString& caption)
{
    const QString head = caption.left(3);
    if (head == QLatin1String("HEX"))
        return LabelFormat::RGB;
    if (head == QLatin1String("RGB"))
        return LabelFormat::Long;
    if (head == QLatin1String("LON"))
        return LabelFormat::Hex;
    return std::nullopt;
}

QString labelText(orv::OleColor c, LabelFormat format)
{
    switch (format) {
    case LabelFormat::Hex: return HexText(c);
    case LabelFormat::RGB: return RGBText(c);
    case LabelFormat::Long: return LongText(c);
    }
    return QString();
}

// ---- the blow-up -----------------------------------------------------------

orv::OleColor blowupRowColor(orv::OleColor c, int y)
{
    const int k = y / 2;
    // The floor at 0 is applied before k is added, so a channel of 10 starts at 0, not -15, and
    // brightens from row 2. A channel of 200 gives 175 in row 0, 225 in row 100 and stays at 255
    // from row 160 on.
    auto channel = [k](int v) { return std::min((v > 25 ? v - 25 : 0) + k, 255); };
    return orv::RGB(channel(orv::redOf(c)), channel(orv::greenOf(c)), channel(orv::blueOf(c)));
}

void drawBlowup(QImage& image, orv::OleColor c)
{
    // Every pixel of a row has the row's colour: fill row by row, with the
    // C library's wide-character fill (4-byte units here), which is as fast
    // as a plain fill of the image.
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    const size_t w = static_cast<size_t>(std::max(0, image.width()));
    uchar* bits = image.bits();
    // Rows start bytesPerLine apart, which need not equal width times four, so the row address
    // comes from the stride and only the fill length from the width.
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb rgb = orv::toQRgb(blowupRowColor(c, y));
        std::wmemset(reinterpret_cast<wchar_t*>(bits + y * stride), static_cast<wchar_t>(rgb), w);
    }
}

QPoint blowupPlace(QPointF pointer, QSize blowup, int boxWidth, BlowupAnchor anchor)
{
    const double w = blowup.width(), h = blowup.height();
    double left = pointer.x() - w / 2;
    const double top = anchor == BlowupAnchor::Spectrum ? pointer.y() - h / 10 : pointer.y() - (h - h / 10);
    // The right edge is held first and the left edge last, so the left wins: a 308 wide blow-up in
    // a box of 139 is moved to at most -169, then to 0. The top is not held and may be negative.
    if (left > boxWidth - w)
        left = boxWidth - w;
    if (left < 0)
        left = 0;
    return QPoint(orv::basic::CLng(left), orv::basic::CLng(top));
}

// ---- the colour collection -------------------------------------------------

QRect ColorCollection::add(orv::OleColor c)
{
    ColorsAdded = true;
    colorCount_ = colorCount_ + 1;
    // The count may also be changed outside this object, so both ends are tested before it is used
    // as an index.
    if (colorCount_ >= kSlots + 1 || colorCount_ < 1)
        colorCount_ = 1;
    if (colorCount_ == 1) {
        SwatchX = 0;
        SwatchY = kGridTop;
    } else {
        SwatchX += kPitch;
        // Columns start at 0, 18 and so on to 90. The seventh would start at 108, which is past
        // 100, so it opens a new row 18 lower.
        if (SwatchX > 100) {
            SwatchX = 0;
            SwatchY += kPitch;
        }
    }
    ColorSlots[static_cast<size_t>(colorCount_ - 1)] = orv::basic::Str(static_cast<long long>(c));
    return QRect(SwatchX, SwatchY, kSwatch, kSwatch);
}

void ColorCollection::clear()
{
    colorCount_ = 0;
    ColorsAdded = false;
    // A cleared collection saves as empty: no slot of before comes back.
    ColorSlots.fill(QString());
}

// ---- colour collection files -----------------------------------------------

std::optional<orv::OleColor> colorFileValue(const QString& value)
{
    const double v = orv::basic::roundHalfEven(orv::basic::Val(value));
    // The negated form also turns away NaN, for which both comparisons are false. Rounding has
    // come first, so -0.4 passes as 0 and 16777215.5 is refused.
    if (!(v >= 0 && v <= 0xFFFFFF))
        return std::nullopt;
    return static_cast<orv::OleColor>(v);
}

QByteArray colorFileBytes(const std::array<QString, ColorCollection::kSlots>& slotTexts)
{
    orv::ini::IniDocument doc;
    for (int i = 0; i < ColorCollection::kSlots; ++i) {
        const QString& v = slotTexts[static_cast<size_t>(i)];
        if (!v.isEmpty())
            doc.setValue(kSection, slotKey(i), v);
    }
    return doc.serialize();
}

orv::files::WriteResult writeColorFile(const QString& path,
                                       const std::array<QString, ColorCollection::kSlots>& slotTexts)
{
    return orv::files::safeReplace(path, colorFileBytes(slotTexts));
}

ColorFileContents readColorFile(const QString& path)
{
    ColorFileContents out;
    QFile file(path);
    // Only regular files: a pipe or a device could block or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        out.error = file.exists() || path.isEmpty() ? QStringLiteral("Cannot read %1.").arg(path)
                                                    : QStringLiteral("%1 does not exist.").arg(path);
        return out;
    }
    const QByteArray bytes = file.read(orv::ini::kMaxFileSize);
    if (file.error() != QFileDevice::NoError) {
        out.error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return out;
    }
    const orv::ini::IniDocument doc = orv::ini::IniDocument::parse(bytes);
    for (int i = 0; i < ColorCollection::kSlots; ++i) {
        const std::optional<QString> v = doc.value(kSection, slotKey(i));
        if (!v || v->isEmpty())
            continue;
        // Colours are appended, so gaps close up: values under keys 0 and 5 come back as entries 0
        // and 1.
        if (const std::optional<orv::OleColor> c = colorFileValue(v->left(254)))
            out.colors.push_back(*c);
    }
    out.ok = true;
    return out;
}

} // namespace zuvov
