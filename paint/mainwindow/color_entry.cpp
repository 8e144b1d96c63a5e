/*
 * Keeps texts, bars and the host's preview in step. A changed bar rewrites its own text,
 * recomputes the colour from its group's three numbers and moves the other group's bars. Those
 * moves run the same handlers again, and `syncing_` makes them stop before mirroring back.
 */
#include "mainwindow/color_entry.h"

#include "document/file_helpers.h"

#include "basic/basic.h"

#include <algorithm>

namespace zuvov {

namespace {

// Read wide and clamped before any narrowing: "99999" is just too big.
int clampedNumber(const QString& text, int limit)
{
    // The negated test also sends NaN to 0. Against a limit of 255, "300" gives 255 and "-4" gives
    // 0.
    const double v = orv::basic::roundHalfEven(orv::basic::Val(text));
    if (!(v > 0))
        return 0;
    return v > limit ? limit : static_cast<int>(v);
}

} // namespace

ColorEntry::ColorEntry(ColorEntryHost& host) : host_(host)
{
    // The design state; the start-up's txtRGB overwrites every value.
    texts_.fill(QStringLiteral("1"));
}

bool ColorEntry::acceptsKey(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8); }

int ColorEntry::number(int field) const { return clampedNumber(text(field), limit(field)); }

void ColorEntry::setText(int field, const QString& text) { texts_[static_cast<size_t>(field)] = text; }

void ColorEntry::writeText(int field, const QString& text)
{
    texts_[static_cast<size_t>(field)] = text;
    host_.entryTextWritten(field, text);
}

// "300" in Red becomes "255" and puts the bar at 0; "55" puts it at 200.
void ColorEntry::keyUp(int field)
{
    const int max = limit(field);
    if (orv::basic::Val(text(field)) > max)
        writeText(field, QString::number(max));
    const int n = clampedNumber(AlphaNumOnly(text(field)), max);
    setPosition(field, max - n);
}

void ColorEntry::setPosition(int field, int position)
{
    position = std::clamp(position, 0, limit(field));
    int& p = positions_[static_cast<size_t>(field)];
    if (p == position)
        return;
    // Stored before the handler runs, because barChanged derives the text from the new position.
    p = position;
    host_.entryBarMoved(field, position);
    barChanged(field);
}

void ColorEntry::barChanged(int field)
{
    writeText(field, QString::number(limit(field) - position(field)));
    if (field < Hue)
        UpdateColScrolls();
    else
        UpdateHSLscrolls();
}

// The preview follows even during a sync; only the step to the HSL bars is held back.
void ColorEntry::UpdateColScrolls()
{
    const orv::OleColor c = orv::RGB(number(Red), number(Green), number(Blue));
    host_.setPreviewColor(c);
    host_.showCurrent(c);
    if (syncing_)
        return;
    syncing_ = true;
    setBarsFromHSL(RGBtoHSL(c));
    syncing_ = false;
}

void ColorEntry::UpdateHSLscrolls()
{
    // Refreshed before the sync test, so `hslInput_` also follows bars moved from the RGB side.
    hslInput_.Hue = static_cast<std::int16_t>(number(Hue));
    hslInput_.Sat = static_cast<std::int16_t>(number(Sat));
    hslInput_.Lum = static_cast<std::int16_t>(number(Lum));
    if (syncing_)
        return;
    host_.showCurrent(host_.previewColor());
    const orv::OleColor c = HSLtoRGB(hslInput_);
    host_.setPreviewColor(c);
    txtRGB2(c);
}

void ColorEntry::setBarsFromHSL(const HSLCol& h)
{
    setPosition(Hue, limit(Hue) - h.Hue);
    setPosition(Sat, limit(Sat) - h.Sat);
    setPosition(Lum, limit(Lum) - h.Lum);
}

// All three texts are written before any bar moves, since the first move's handler already reads
// all three numbers and would otherwise mix old and new channels.
void ColorEntry::fillRGB(orv::OleColor c)
{
    const int channels[3] = {orv::redOf(c), orv::greenOf(c), orv::blueOf(c)};
    for (int f = Red; f <= Blue; ++f)
        writeText(f, QString::number(channels[f]));
    for (int f = Red; f <= Blue; ++f)
        setPosition(f, limit(f) - channels[f]);
}

// Sets the HSL bars itself, because `syncing_` keeps the RGB handlers from doing so.
void ColorEntry::txtRGB(orv::OleColor c)
{
    c = orv::translateColor(c);
    syncing_ = true;
    fillRGB(c);
    setBarsFromHSL(RGBtoHSL(c));
    syncing_ = false;
}

// Leaves the HSL bars alone: they are the source here, and converting back could shift them by
// rounding.
void ColorEntry::txtRGB2(orv::OleColor c)
{
    c = orv::translateColor(c);
    syncing_ = true;
    fillRGB(c);
    syncing_ = false;
}

} // namespace zuvov
