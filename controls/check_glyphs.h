#pragma once
// The twelve 13 x 13 glyph pictures of the check box: one per value
// (unchecked, checked, greyed) and look (idle, mouse over, pressed,
// disabled). Drawn in code, once.

#include <QImage>

namespace orv {

enum class CheckPicture {
    IdleNoValue, MouseoverNoValue, PushedNoValue, DisabledNoValue,
    IdleChecked, MouseoverChecked, PushedChecked, CheckedDisabled,
    IdleGreyed, MouseoverGreyed, PushedGreyed, DisabledGrey,
};

enum class CheckLook { Idle, Mouseover, Pushed, Disabled };

constexpr int kCheckGlyphSize = 13;

// The picture of `value` (0, 1 or 2) in `look`; false for other values.
bool checkPictureFor(int value, CheckLook look, CheckPicture& out);
const QImage& checkGlyph(CheckPicture p);
const char* checkPictureName(CheckPicture p);

} // namespace orv
