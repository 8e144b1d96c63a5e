#pragma once
// The RGB and HSL entry of the colour box without its widgets: six number
// texts and six inverted bars (value = maximum - position), red, green and
// blue on 0-255, hue, saturation and lightness on 0-240. Moving a bar runs
// its change handler at once, inside the move, as a scroll bar's value
// change does; SyncingColor stops the chain after one mirror step. The
// widgets mirror the texts and positions through the host.

#include "document/hsl.h"

#include "color/color.h"

#include <QString>

#include <array>

namespace zuvov {

class ColorEntryHost {
public:
    virtual ~ColorEntryHost() = default;
    virtual orv::OleColor previewColor() const = 0;        // Picture6's back colour
    virtual void setPreviewColor(orv::OleColor c) = 0;
    // TheColor takes c, "CURRENT" its contrast, the label shows it.
    virtual void showCurrent(orv::OleColor c) = 0;
    // A text or a bar position the entry wrote (for the widgets).
    virtual void entryTextWritten(int field, const QString& text) { (void)field, (void)text; }
    virtual void entryBarMoved(int field, int position) { (void)field, (void)position; }
};

class ColorEntry {
public:
    enum Field { Red, Green, Blue, Hue, Sat, Lum };
    static constexpr int kFields = 6;

    explicit ColorEntry(ColorEntryHost& host);

    // 255 for red, green and blue, 240 for the others; also the bar's maximum.
    static int limit(int field) { return field < Hue ? 255 : 240; }
    // Only digits and Backspace may be typed.
    static bool acceptsKey(QChar c);

    const QString& text(int field) const { return texts_[static_cast<size_t>(field)]; }
    int position(int field) const { return positions_[static_cast<size_t>(field)]; }
    // The box's number: its text read as a number, within 0 and the limit.
    int number(int field) const;

    // The user edited the text (no handler runs).
    void setText(int field, const QString& text);
    // The key-release rule: a number above the limit becomes the limit, the
    // bar follows the digits; moving it runs its change handler.
    void keyUp(int field);
    // Moves the bar (the user's arrows or thumb, or the entry itself); the
    // change handler runs when the position changes.
    void setPosition(int field, int position);

    void UpdateColScrolls();
    void UpdateHSLscrolls();
    void txtRGB(orv::OleColor c);
    void txtRGB2(orv::OleColor c);

    bool SyncingColor() const { return syncing_; }
    const HSLCol& HSLInput() const { return hslInput_; }

private:
    void barChanged(int field);
    void writeText(int field, const QString& text);
    void setBarsFromHSL(const HSLCol& h);
    void fillRGB(orv::OleColor c);

    ColorEntryHost& host_;
    std::array<QString, kFields> texts_;
    std::array<int, kFields> positions_{};
    bool syncing_ = false;
    HSLCol hslInput_;
};

} // namespace zuvov
