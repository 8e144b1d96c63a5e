#pragma once
// The push button's whole redraw as a pure function of its state, into the
// button's off-screen image. The widget (xpbs.h) gathers the state, keeps the
// rectangles and the underlying back colour between redraws, and shows the
// image; tests call these functions directly for exact pixels.

#include "color/color.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

namespace orv {

// A picture property: a bitmap (opaque, with a mask colour) or an icon
// (its own transparency). Other kinds are not drawn.
struct ButtonPicture {
    enum class Type { None, Bitmap, Icon, Other };
    Type type = Type::None;
    QImage image;

    bool isNone() const { return type == Type::None || image.isNull(); }
    static ButtonPicture bitmap(const QImage& img);
    static ButtonPicture icon(const QImage& img);
    bool operator==(const ButtonPicture& o) const { return type == o.type && image == o.image; }
};

namespace ctl {

struct ButtonLook {
    long style = 2;
    bool enabled = true;
    bool pressed = false;
    bool hovering = false;
    bool hasFocus = false;
    bool showFocusRect = true;
    bool xpDefaultColors = true;
    bool xpShowBorderAlways = false;
    bool transparentBG = false;
    bool userMode = true;         // false while a designer edits the host window
    bool displayAsDefault = false; // the host's default button
    OleColor backColor = 0x8000000Fu;
    OleColor foreColor = 0x80000012u;
    OleColor xpColorPressed = 0x80000014u;
    OleColor xpColorHover = 0x80000016u;
    OleColor maskColor = 0;
    int bevel = 1;
    int bevelDepth = 8;
    QString caption;
    QFont font;
    ButtonPicture picture;
    long picturePosition = 1;
    long pictureWidth = 32;
    long pictureHeight = 32;
    long originalPicSizeW = 32;
    long originalPicSizeH = 32;
    // The parent's background picture and the button's place on it (pixels),
    // for the transparent look; a null image skips the copy.
    QImage parentBackground;
    QPoint posOnParent;
};

// What a redraw keeps from one run to the next.
struct ButtonRects {
    QRect content, caption, picture, focus;
};

// Redraws everything: clears to `windowBackColor` (updated in place by
// style 2's hover and pressed colours), background, border, layout,
// picture, focus rectangle and caption.
void PaintButton(QImage& img, const ButtonLook& look, ButtonRects& rects, OleColor& windowBackColor);

// The XP face alone (style 3): normal with or without the hover ring, or
// pressed. W and H are the kept pixel sizes.
void DrawXPFace(QImage& img, const ButtonLook& look, bool pressedMode, bool ring);

// The shade of gradient row i (1..h) of the face: -(25/h)*i normal,
// -(15/h)*i pressed, in single precision, rounded half to even.
int FaceRowShade(int h, int i, bool pressed);

// The rounded window region of the XP look: the rectangle less three
// pixels at each corner.
QRegion MakeXPRegion(int w, int h);

// The caption's access key (lower case), or a null QChar when it has none.
QChar AccessKeyOf(const QString& caption);

// Rectangles as (l, t, r, b) with right and bottom exclusive.
inline QRect ltrb(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

} // namespace ctl
} // namespace orv
