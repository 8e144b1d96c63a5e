/*
 * Draws the check box pictures pixel by pixel and hands them out by number. checkPictureFor()
 * turns a value and a look into a CheckPicture, and checkGlyph() returns its image from a table
 * that makeGlyph() fills on first use. Both rely on the enum order, four looks for each value, and
 * so does the name table.
 */
#include "check_glyphs.h"

#include <array>

namespace orv {

namespace {

// Goes from a (num = 0) to b (num = den) in whole numbers, dropping fractions: 220 to 255 at 10 of
// 20 gives 220 + 350 / 20 = 237.
QRgb mix(QRgb a, QRgb b, int num, int den)
{
    auto ch = [&](int ca, int cb) { return ca + (cb - ca) * num / den; };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// Inside of the box (11 x 11): a diagonal gradient from the top left.
void fillInside(QImage& img, QRgb from, QRgb to)
{
    // Rows and columns 0 and 12 are left to the frame. The steps add up to 10 + 10 = 20 in the
    // last corner, so the gradient ends exactly on the second colour.
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 12; ++x)
            img.setPixel(x, y, mix(from, to, (x - 1) + (y - 1), 20));
}

void drawTick(QImage& img, QRgb c)
{
    // A tick three pixels thick, lowest at column 5.
    static constexpr int tops[] = {5, 6, 7, 6, 5, 4, 3};
    // Column 3 fills rows 5 to 7, column 5 rows 7 to 9 and column 9 rows 3 to 5. The tick thus
    // stays within 3 to 9, clear of the two-pixel hover ring.
    for (int i = 0; i < 7; ++i)
        for (int d = 0; d < 3; ++d)
            img.setPixel(3 + i, tops[i] + d, c);
}

void drawGreyMark(QImage& img, QRgb from, QRgb to)
{
    for (int y = 3; y < 10; ++y)
        for (int x = 3; x < 10; ++x)
            img.setPixel(x, y, mix(from, to, (x - 3) + (y - 3), 12));
}

QImage makeGlyph(int value, CheckLook look)
{
    QImage img(kCheckGlyphSize, kCheckGlyphSize, QImage::Format_RGB32);
    const bool disabled = look == CheckLook::Disabled;
    img.fill(disabled ? qRgb(202, 200, 187) : qRgb(28, 81, 128)); // the frame
    switch (look) {
    case CheckLook::Idle: fillInside(img, qRgb(220, 220, 215), qRgb(255, 255, 255)); break;
    case CheckLook::Mouseover:
        fillInside(img, qRgb(220, 220, 215), qRgb(255, 255, 255));
        // The warm inner ring of a box under the pointer.
        for (int i = 1; i < 12; ++i) {
            // The top row and both sides end in the bottom row's colour, so the ring closes
            // without a step at the lower corners.
            const QRgb top = mix(qRgb(255, 240, 207), qRgb(248, 179, 48), i - 1, 10);
            img.setPixel(i, 1, top);
            img.setPixel(i, 11, qRgb(248, 179, 48));
            img.setPixel(1, i, top);
            img.setPixel(11, i, top);
            if (i >= 2 && i <= 10) {
                const QRgb inner = mix(qRgb(254, 223, 154), qRgb(251, 199, 102), i - 2, 8);
                img.setPixel(i, 2, inner);
                img.setPixel(i, 10, qRgb(251, 199, 102));
                img.setPixel(2, i, inner);
                img.setPixel(10, i, inner);
            }
        }
        break;
    case CheckLook::Pushed: fillInside(img, qRgb(176, 176, 167), qRgb(241, 239, 226)); break;
    case CheckLook::Disabled: fillInside(img, qRgb(255, 255, 255), qRgb(255, 255, 255)); break;
    }
    if (value == 1)
        drawTick(img, disabled ? qRgb(202, 200, 187) : qRgb(33, 161, 33));
    else if (value == 2) {
        if (disabled)
            drawGreyMark(img, qRgb(212, 210, 199), qRgb(190, 188, 175));
        else
            drawGreyMark(img, qRgb(144, 214, 144), qRgb(33, 161, 33));
    }
    return img;
}

} // namespace

bool checkPictureFor(int value, CheckLook look, CheckPicture& out)
{
    if (value < 0 || value > 2)
        return false;
    // Value 1 with Disabled (3) gives 1 * 4 + 3 = 7, CheckedDisabled. For a bad value the function
    // returns earlier and leaves out untouched.
    out = static_cast<CheckPicture>(value * 4 + static_cast<int>(look));
    return true;
}

const QImage& checkGlyph(CheckPicture p)
{
    // Undoes that numbering: 7 / 4 = 1 is the value and 7 % 4 = 3 the look. The images live until
    // the program ends, so callers may keep the reference.
    static const std::array<QImage, 12> glyphs = [] {
        std::array<QImage, 12> a;
        for (int i = 0; i < 12; ++i)
            a[i] = makeGlyph(i / 4, static_cast<CheckLook>(i % 4));
        return a;
    }();
    return glyphs[static_cast<int>(p)];
}

const char* checkPictureName(CheckPicture p)
{
    static const char* names[] = {"IdleNoValue",      "MouseoverNoValue", "PushedNoValue", "DisabledNoValue",
                                  "IdleChecked",      "MouseoverChecked", "PushedChecked", "CheckedDisabled",
                                  "IdleGreyed",       "MouseoverGreyed",  "PushedGreyed",  "DisabledGrey"};
    return names[static_cast<int>(p)];
}

} // namespace orv
