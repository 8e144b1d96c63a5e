/*
 * Builds the finished image of a button from a ButtonLook, choosing by style number between
 * bevelled, flat and rounded gradient faces. PaintButton drives it: clear, background, border,
 * layout, picture, focus rectangle, caption, each painted over the one before, so the order of the
 * calls decides what ends up on top. The look is read only; results go back through the image, the
 * ButtonRects that the layout step fills for the drawing steps, and windowBackColor. Style 3 goes
 * through DrawXPFace, whose corner pixels match the window shape cut by MakeXPRegion. AccessKeyOf
 * works on the caption text alone.
 */
#include "xpbs_paint.h"

#include "basic/basic.h"
#include "gdi_pixels.h"

#include <QFontMetrics>
#include <QPainter>

namespace orv {

// A null image yields a default-constructed ButtonPicture, so callers can pass one to clear a
// picture. Format_RGB32 drops alpha: a bitmap gets its see-through parts from maskColor when it is
// drawn, not from the image.
ButtonPicture ButtonPicture::bitmap(const QImage& img)
{
    ButtonPicture p;
    if (!img.isNull()) {
        p.type = Type::Bitmap;
        p.image = img.convertToFormat(QImage::Format_RGB32);
    }
    return p;
}

// Keeps the alpha channel, unlike bitmap(), because DrawIconPicture relies on it to blend the
// normal form and never consults maskColor.
ButtonPicture ButtonPicture::icon(const QImage& img)
{
    ButtonPicture p;
    if (!img.isNull()) {
        p.type = Type::Icon;
        p.image = img.convertToFormat(QImage::Format_ARGB32);
    }
    return p;
}

namespace ctl {

namespace {

// These are system colour references, not RGB values. They must go through ResolveColor before any
// arithmetic such as ShadeColor or before toQColor; DrawBox takes them as they are.
constexpr OleColor kButtonShadow = 0x80000010u;
constexpr OleColor kHighlight3D = 0x80000014u;
constexpr OleColor kDarkShadow3D = 0x80000015u;
constexpr OleColor kSelection = 0x8000000Du;

inline int R(const QRect& r) { return r.left() + r.width(); }
inline int B(const QRect& r) { return r.top() + r.height(); }

// Text flags of the caption: word break, centred across (vertical centring
// has no effect on wrapped text, so lines start at the top).
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;

// Side margin of the caption, one average character wide. MeasureCaption adds it on both sides and
// drawText takes it off again, so the two must go on sharing this value or the text would wrap
// differently from how it was measured.
int marginOf(const QFont& f) { return QFontMetrics(f).averageCharWidth(); }

void FillBackground(QImage& img, const ButtonLook& look, OleColor& windowBack);

void clearTo(QImage& img, OleColor c) { img.fill(toQRgb(ResolveColor(c))); }

// Copies the part of the parent picture that lies behind the button, found by its position on the
// parent. Source mode replaces the pixels instead of blending. Without a parent picture the image
// keeps the colour it was cleared to.
void CopyParentBackground(QImage& img, const ButtonLook& look)
{
    if (look.parentBackground.isNull())
        return;
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), look.parentBackground,
                QRect(look.posOnParent, QSize(img.width(), img.height())));
}

void FillBackground(QImage& img, const ButtonLook& look, OleColor& windowBack)
{
    // DrawXPFace fills the whole image itself, so a background here would be painted over.
    if (look.style == 3)
        return;
    if (look.style == 2) {
        // Fills the image and also hands the colour back through windowBack, so a caller that
        // keeps the value starts its next paint from it. The transparent idle state does not pass
        // through here and leaves windowBack alone.
        auto setBack = [&](OleColor c) {
            windowBack = c;
            clearTo(img, c);
        };
        // The fills below may overwrite this one: hovering and pressed each repaint the whole
        // image, so a transparent button shows its parent only while it is neither hovered nor
        // pressed.
        if (look.pressed || !look.transparentBG)
            setBack(look.backColor);
        else
            CopyParentBackground(img, look);
        const OleColor x = ResolveColor(kSelection);
        if (look.hovering && !look.pressed)
            setBack(look.xpDefaultColors ? AddRGB(x, 171, 154, 108) : look.xpColorHover);
        if (look.pressed)
            setBack(look.xpDefaultColors ? AddRGB(x, 156, 139, 108) : look.xpColorPressed);
        return;
    }
    if (look.transparentBG)
        CopyParentBackground(img, look);
}

// Draws n + 1 nested one-pixel rings from the inside out, each shaded from the previous colour, so
// the effect grows towards the edge. With n = 2 and d = 8, ring 2 is shaded once, ring 1 twice and
// ring 0 three times. The first pass draws whole boxes in the darker tones; the second starts
// again from c and covers their top and left sides with the lighter ones, so the passes cannot be
// swapped.
void DrawRaisedBevel(QImage& img, OleColor c, int n, int d)
{
    const int sw = img.width(), sh = img.height();
    OleColor col = c;
    for (int j = n; j >= 0; --j) {
        col = ShadeColor(col, -d);
        DrawBox(img, j, j, sw - j, sh - j, col, false);
    }
    col = c;
    for (int j = n; j >= 0; --j) {
        col = LightenColor(col, d);
        DrawLine(img, j, j, sw - j - 1, j, col);
        DrawLine(img, j, j, j, sh - j - 1, col);
    }
}

// Mirror of DrawRaisedBevel: light boxes first, then dark top and left sides over them, which
// makes the face look pushed in.
void DrawSunkenBevel(QImage& img, OleColor c, int n, int d)
{
    const int sw = img.width(), sh = img.height();
    OleColor col = c;
    for (int j = n; j >= 0; --j) {
        col = LightenColor(col, d);
        DrawBox(img, j, j, sw - j, sh - j, col, false);
    }
    col = c;
    for (int j = n; j >= 0; --j) {
        col = ShadeColor(col, -d);
        DrawLine(img, j, j, sw - j - 1, j, col);
        DrawLine(img, j, j, j, sh - j - 1, col);
    }
}

void raisedLook(QImage& img, const ButtonLook& look, OleColor windowBack)
{
    const int sw = img.width(), sh = img.height();
    if (look.bevel >= 2) {
        DrawRaisedBevel(img, ResolveColor(windowBack), look.bevel, look.bevelDepth);
        return;
    }
    DrawBox(img, 0, 0, sw, sh, kButtonShadow, false);
    // One pixel larger than the image, so its right and bottom sides fall outside. Only the top
    // and left sides turn to highlight, and the shadow of the first box survives on the other two.
    DrawBox(img, 0, 0, sw + 1, sh + 1, kHighlight3D, false);
}

// A heavier raisedLook, drawn over it for the default or focused button. A bevel of 2 or more gets
// 3 added to its depth, so 8 becomes 11; the thin form moves the shadow one pixel in from the
// right and bottom edges.
void DrawDefaultFrame(QImage& img, const ButtonLook& look, OleColor windowBack)
{
    const int sw = img.width(), sh = img.height();
    if (look.bevel >= 2) {
        DrawRaisedBevel(img, ResolveColor(windowBack), look.bevel, look.bevelDepth + 3);
        return;
    }
    DrawBox(img, 0, 0, sw - 1, sh - 1, kButtonShadow, false);
    DrawBox(img, 0, 0, sw + 1, sh + 1, kHighlight3D, false);
}

// Outside user mode the look is fixed: hover, focus and default state have no say in which border
// is chosen. In user mode styles 2 and 3 return early, and the tests after them serve the
// remaining styles.
void DrawBorder(QImage& img, const ButtonLook& look, OleColor windowBack)
{
    const int sw = img.width(), sh = img.height();
    if (!look.userMode) {
        if (look.style == 3)
            DrawXPFace(img, look, false, false);
        else if (look.style == 2) {
            // FillBackground writes to its last argument; the local takes that write, so this
            // repeat of the fill cannot alter the caller's colour.
            OleColor ignored = windowBack;
            FillBackground(img, look, ignored);
        } else
            raisedLook(img, look, windowBack);
        return;
    }
    if (look.style == 2) {
        if (look.hovering || look.xpShowBorderAlways)
            DrawBox(img, 0, 0, sw, sh, look.foreColor, false);
        return;
    }
    if (look.style == 3) {
        if (look.pressed)
            DrawXPFace(img, look, true, false);
        else
            DrawXPFace(img, look, false, look.hovering);
        return;
    }
    if (look.pressed) {
        if (look.bevel >= 2)
            DrawSunkenBevel(img, ResolveColor(windowBack), look.bevel, look.bevelDepth);
        else {
            DrawBox(img, 0, 0, sw, sh, kHighlight3D, false);
            DrawBox(img, 0, 0, sw + 1, sh + 1, kButtonShadow, false);
        }
    }
    if (look.hovering && !look.pressed)
        raisedLook(img, look, windowBack);
    // Style 0 is raised even at rest. Other styles that reach this point stay flat until the
    // pointer is over them or they are pressed.
    if (!look.hovering && !look.pressed && look.style == 0)
        raisedLook(img, look, windowBack);
    // displayAsDefault adds the frame in every state, even over the pressed look, while focus
    // alone adds it only to style 0 and only while it is not pressed.
    if (look.displayAsDefault || (look.hasFocus && look.style == 0 && !look.pressed))
        DrawDefaultFrame(img, look, windowBack);
}

// Wraps the caption to the width of c less both margins, with practically unlimited height, and
// centres the result in c. If c is 92 wide and the margin 6, the text wraps at 80; a widest line
// of 50 gives a box 62 wide, 15 pixels in from the left. Text taller than c sticks out equally
// above and below, since the height is not clipped.
QRect MeasureCaption(const ButtonLook& look, const QRect& c)
{
    const int m = marginOf(look.font);
    const int avail = std::max(1, c.width() - 2 * m);
    const QRect t = QFontMetrics(look.font).boundingRect(QRect(0, 0, avail, 100000), kTextFlags, look.caption);
    const int w = t.width() + 2 * m;
    const int h = t.height();
    return QRect(c.left() + (c.width() - w) / 2, c.top() + (c.height() - h) / 2, w, h);
}

// Places picture and caption as one centred block, 4 pixels apart, inside a 4 pixel inset. For
// position 1 in a 100 wide button the content is 92 wide; a 32 wide picture and a 40 wide caption
// make a block of 76, so the picture starts at 4 + 8 = 12 and the caption at 12 + 32 + 4 = 48. A
// block larger than the content overhangs on both sides.
void LayoutContent(const QImage& img, const ButtonLook& look, ButtonRects& rects)
{
    const QRect c = ltrb(4, 4, img.width() - 4, img.height() - 4);
    rects.content = c;
    const int cw = c.width(), ch = c.height();
    auto across = [&](long size) { return static_cast<int>(c.left() + (cw - size) / 2); };
    auto down = [&](long size) { return static_cast<int>(c.top() + (ch - size) / 2); };
    const int pw = static_cast<int>(look.pictureWidth), ph = static_cast<int>(look.pictureHeight);

    // The rect of a missing part is not reset here or in the next case. Nothing draws from it,
    // because DrawPicture and DrawCaption return early for an empty picture or caption.
    if (look.picture.isNone()) {
        rects.caption = MeasureCaption(look, c);
        return;
    }
    if (look.caption.isEmpty()) {
        rects.picture = QRect(across(pw), down(ph), pw, ph);
        return;
    }
    rects.caption = MeasureCaption(look, c);
    const int tw = rects.caption.width(), th = rects.caption.height();
    QPoint pic, cap;
    switch (look.picturePosition) {
    // Picture above the caption; 1 puts it to the left, 2 to the right and 3 below. The part that
    // comes first is placed from the size of the whole block, and the other follows from its
    // position.
    case 0:
        pic = QPoint(across(pw), down(ph + 4 + th));
        cap = QPoint(across(tw), pic.y() + ph + 4);
        break;
    case 1:
        pic = QPoint(across(pw + 4 + tw), down(ph));
        cap = QPoint(pic.x() + pw + 4, down(th));
        break;
    case 2:
        cap = QPoint(across(pw + 4 + tw), down(th));
        pic = QPoint(cap.x() + tw + 4, down(ph));
        break;
    case 3:
        cap = QPoint(across(tw), down(ph + 4 + th));
        pic = QPoint(across(pw), cap.y() + th + 4);
        break;
    default:
        return;
    }
    rects.picture = QRect(pic, QSize(pw, ph));
    rects.caption = QRect(cap, QSize(tw, th));
}

enum class PicForm { Normal, Shadow, Disabled };

void DrawBitmapPicture(QImage& img, const ButtonLook& look, PicForm form, const QRect& rect)
{
    const int ow = static_cast<int>(look.originalPicSizeW), oh = static_cast<int>(look.originalPicSizeH);
    const int pw = static_cast<int>(look.pictureWidth), ph = static_cast<int>(look.pictureHeight);
    if (ow <= 0 || oh <= 0 || pw <= 0 || ph <= 0)
        return;
    // The bitmap at its own size: what does not fit stays black.
    QImage own(ow, oh, QImage::Format_RGB32);
    if (form == PicForm::Normal) {
        own.fill(Qt::black);
        // The temporary painter ends with this statement, so own is no longer being painted on
        // when StretchImage reads it.
        QPainter(&own).drawImage(0, 0, look.picture.image);
        const QImage stretched = StretchImage(own, pw, ph);
        MaskedBlit(img, stretched, 0, 0, pw, ph, rect.left(), rect.top(), look.maskColor);
        return;
    }
    // Here the mask is applied before stretching, at the original size and onto white, so pixels
    // in the mask colour reach DrawStateImage as white. The normal form stretches first and masks
    // last.
    own.fill(Qt::white);
    MaskedBlit(own, look.picture.image, 0, 0, ow, oh, 0, 0, look.maskColor);
    DrawStateImage(img, StretchImage(own, pw, ph), rect.left(), rect.top(),
                   form == PicForm::Shadow ? StateForm::Mono : StateForm::Disabled);
}

// Scales to the size of rect, which LayoutContent took from the picture width and height. The
// normal form lets the painter blend by alpha.
void DrawIconPicture(QImage& img, const ButtonLook& look, PicForm form, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (form == PicForm::Normal) {
        QPainter p(&img);
        p.drawImage(rect, look.picture.image);
        return;
    }
    const QImage& icon = look.picture.image;
    QImage work(icon.size(), QImage::Format_RGB32);
    // Black is both the ground of the work image and the mask colour of the final blit, so
    // whatever DrawStateImage leaves untouched is not copied to the button.
    work.fill(Qt::black);
    DrawStateImage(work, icon, 0, 0, form == PicForm::Shadow ? StateForm::Mono : StateForm::Disabled);
    MaskedBlit(img, StretchImage(work, rect.width(), rect.height()), 0, 0, rect.width(), rect.height(),
               rect.left(), rect.top(), RGB(0, 0, 0));
}

// Shifts the picture to show state. A hovered style 2 button lifts it 3 pixels up and left and
// leaves a shadow at the layout position: laid out at (12, 30), the picture goes to (9, 27) and
// its shadow stays at (12, 30). The other styles push it 1 pixel down and right while pressed. The
// shadow is drawn first so that the picture covers it, and a disabled button gets none.
void DrawPicture(QImage& img, const ButtonLook& look, ButtonRects& rects)
{
    if (look.picture.isNone())
        return;
    const QRect saved = rects.picture;
    int o = 0;
    if (look.style == 2 && look.hovering && !look.pressed)
        o = -3;
    else if (look.pressed && look.style != 2)
        o = 1;
    const QRect moved = rects.picture.translated(o, o);
    auto draw = [&](PicForm form, const QRect& r) {
        if (look.picture.type == ButtonPicture::Type::Bitmap)
            DrawBitmapPicture(img, look, form, r);
        else if (look.picture.type == ButtonPicture::Type::Icon)
            DrawIconPicture(img, look, form, r);
    };
    if (look.enabled) {
        if (look.style == 2 && look.hovering && !look.pressed)
            draw(PicForm::Shadow, saved);
        draw(PicForm::Normal, moved);
    } else {
        draw(PicForm::Disabled, moved);
    }
    rects.picture = saved;
}

void drawText(QImage& img, const ButtonLook& look, const QRect& r, OleColor colour)
{
    const int m = marginOf(look.font);
    QPainter p(&img);
    p.setFont(look.font);
    p.setPen(toQColor(colour));
    p.drawText(QRect(r.left() + m, r.top(), std::max(1, r.width() - 2 * m), r.height()), kTextFlags,
               look.caption);
}

void DrawCaption(QImage& img, const ButtonLook& look, ButtonRects& rects)
{
    if (look.caption.isEmpty())
        return;
    // A copy is shifted, so rects.caption keeps the layout position. The 1 pixel shift matches the
    // one DrawPicture gives a pressed picture.
    QRect r = rects.caption;
    if (look.pressed && look.style != 2)
        r.translate(1, 1);
    if (look.enabled) {
        drawText(img, look, r, ResolveColor(look.foreColor));
        return;
    }
    // The light copy goes down first, one pixel lower and to the right; the shadow-coloured text
    // on top then looks engraved.
    drawText(img, look, r.translated(1, 1), ResolveColor(kHighlight3D));
    drawText(img, look, r, ResolveColor(kButtonShadow));
}

} // namespace

// Shade offset for step i of the face gradient, running from 0 to -25, or to -15 when pressed, as
// i goes from 0 to h. With h = 50 and i = 5 the unpressed value is -2.5, which rounds half to even
// and gives -2. The check on h avoids a division by zero.
int FaceRowShade(int h, int i, bool pressed)
{
    if (h <= 0)
        return 0;
    const float k = (pressed ? 15.0f : 25.0f) / static_cast<float>(h);
    return static_cast<int>(basic::roundHalfEven(static_cast<double>(-k * static_cast<float>(i))));
}

// Paints the whole face, so it needs nothing from the background step. Every tone derives from
// b48, the resolved back colour shaded by 48. A disabled face is flat and ignores the other
// states; a pressed one shows neither focus nor ring. Lines drawn later win where they cross, so
// their order matters.
void DrawXPFace(QImage& img, const ButtonLook& look, bool pressedMode, bool ring)
{
    const int w = img.width(), h = img.height();
    const OleColor b48 = ShadeColor(ResolveColor(look.backColor), 48);
    // The pixels diagonally inside the four corners. MakeXPRegion cuts away the three outer ones
    // at each corner, which leaves these to close the rounded outline.
    auto corners = [&](OleColor c) {
        SetPixelV(img, 1, 1, c);
        SetPixelV(img, 1, h - 2, c);
        SetPixelV(img, w - 2, 1, c);
        SetPixelV(img, w - 2, h - 2, c);
    };
    DrawBox(img, 0, 0, w, h, look.backColor, true);
    if (!look.enabled) {
        DrawBox(img, 0, 0, w, h, ShadeColor(b48, -24), true);
        DrawBox(img, 0, 0, w, h, ShadeColor(b48, -84), false);
        corners(ShadeColor(b48, -72));
        return;
    }
    const OleColor f = look.xpDefaultColors ? RGB(140, 170, 230) : look.xpColorPressed;
    const OleColor rc = look.xpDefaultColors ? RGB(225, 153, 71) : look.xpColorHover;
    if (!pressedMode) {
        // Darkens from top to bottom. Row 0 is not drawn here but is covered by the frame below,
        // and the last step, i = h, falls just under the image.
        for (int i = 1; i <= h; ++i)
            DrawLine(img, 0, i, w, i, ShadeColor(b48, FaceRowShade(h, i, false)));
        DrawBox(img, 0, 0, w, h, kDarkShadow3D, false);
        corners(ResolveColor(kDarkShadow3D));
        if (look.hasFocus) {
            const OleColor f1 = ResolveColor(f);
            DrawBox(img, 1, 2, w - 1, h - 2, f, false);
            DrawLine(img, 2, h - 2, w - 2, h - 2, ShadeColor(f1, -33));
            DrawLine(img, 2, 1, w - 2, 1, ShadeColor(f1, 65));
            DrawLine(img, 1, 2, w - 1, 2, ShadeColor(f1, 50));
            DrawLine(img, 2, 3, 2, h - 3, ShadeColor(f1, 31));
            DrawLine(img, w - 3, 3, w - 3, h - 3, ShadeColor(f1, 31));
        } else {
            DrawLine(img, 2, h - 2, w - 2, h - 2, ShadeColor(b48, -48));
            DrawLine(img, 1, h - 3, w - 2, h - 3, ShadeColor(b48, -32));
            DrawLine(img, w - 2, 2, w - 2, h - 2, ShadeColor(b48, -36));
            DrawLine(img, w - 3, 3, w - 3, h - 3, ShadeColor(b48, -24));
            DrawLine(img, 2, 1, w - 2, 1, ShadeColor(b48, 16));
            DrawLine(img, 1, 2, w - 2, 2, ShadeColor(b48, 10));
            DrawLine(img, 1, 2, 1, h - 2, ShadeColor(b48, -5));
            DrawLine(img, 2, 3, 2, h - 3, ShadeColor(b48, -10));
        }
        // Uses the same coordinates as the focus lines above, so on a focused button the hover
        // colours replace the focus colours completely.
        if (ring) {
            const OleColor r1 = ResolveColor(rc);
            DrawBox(img, 1, 2, w - 1, h - 2, rc, false);
            DrawLine(img, 2, h - 2, w - 2, h - 2, ShadeColor(r1, -40));
            DrawLine(img, 2, 1, w - 2, 1, ShadeColor(r1, 90));
            DrawLine(img, 1, 2, w - 1, 2, ShadeColor(r1, 35));
            DrawLine(img, 2, 3, 2, h - 3, ShadeColor(r1, 20));
            DrawLine(img, w - 3, 3, w - 3, h - 3, ShadeColor(r1, 20));
        }
        return;
    }
    const OleColor p = ShadeColor(b48, -32);
    // Counts rows from the bottom up, so the pressed gradient is reversed and darkest at the top,
    // where the strongest shadow lines follow.
    for (int i = 1; i <= h; ++i)
        DrawLine(img, 0, h - i, w, h - i, ShadeColor(p, FaceRowShade(h, i, true)));
    DrawBox(img, 0, 0, w, h, kDarkShadow3D, false);
    corners(ResolveColor(kDarkShadow3D));
    DrawLine(img, 2, h - 2, w - 2, h - 2, ShadeColor(p, 16));
    DrawLine(img, 1, h - 3, w - 2, h - 3, ShadeColor(p, 10));
    DrawLine(img, w - 2, 2, w - 2, h - 2, ShadeColor(p, 5));
    DrawLine(img, w - 3, 3, w - 3, h - 3, p);
    DrawLine(img, 2, 1, w - 2, 1, ShadeColor(p, -32));
    DrawLine(img, 1, 2, w - 2, 2, ShadeColor(p, -24));
    DrawLine(img, 1, 2, 1, h - 2, ShadeColor(p, -32));
    DrawLine(img, 2, 2, 2, h - 2, ShadeColor(p, -22));
}

// windowBackColor is input and output: it is the clear colour, and FillBackground may change it
// for style 2. rects.focus is read but not set by the layout, so the caller must fill it
// beforehand.
void PaintButton(QImage& img, const ButtonLook& look, ButtonRects& rects, OleColor& windowBackColor)
{
    clearTo(img, windowBackColor);
    FillBackground(img, look, windowBackColor);
    if (look.style != 4)
        DrawBorder(img, look, windowBackColor);
    LayoutContent(img, look, rects);
    DrawPicture(img, look, rects);
    // Style 3 is left out because its face shows focus with coloured lines of its own. Drawing
    // this before the caption keeps the text on top.
    if (look.hasFocus && look.showFocusRect && look.style != 3)
        DrawFocusRect(img, rects.focus);
    DrawCaption(img, look, rects);
}

// Takes three pixels off each corner: two on the outermost row and one on the row next to it.
QRegion MakeXPRegion(int w, int h)
{
    QRegion r(0, 0, w, h);
    const QRect cuts[] = {ltrb(0, 0, 2, 1),         ltrb(0, h - 1, 2, h),     ltrb(w - 2, 0, w, 1),
                          ltrb(w - 2, h - 1, w, h), ltrb(0, 1, 1, 2),         ltrb(0, h - 2, 1, h - 1),
                          ltrb(w - 1, 1, w, 2),     ltrb(w - 1, h - 2, w, h - 1)};
    for (const QRect& c : cuts)
        r = r.subtracted(QRegion(c));
    return r;
}

// Returns the lower-case character after the "&", or a null QChar if there is none, so "&File"
// gives f. A doubled "&&" stands for a literal ampersand and is passed over once: "A && B &C"
// gives c, but a second doubled pair ends the search without a key. A trailing "&" gives none
// either.
QChar AccessKeyOf(const QString& caption)
{
    const qsizetype len = caption.size();
    if (len <= 1)
        return {};
    const qsizetype p = caption.indexOf(QLatin1Char('&')); // 0-based
    if (p < 0 || p + 1 >= len)
        return {};
    QChar c = caption.at(p + 1);
    if (c == QLatin1Char('&')) {
        const qsizetype q = caption.indexOf(QLatin1Char('&'), p + 2);
        if (q < 0 || q + 1 >= len)
            return {};
        c = caption.at(q + 1);
    }
    if (c == QLatin1Char('&'))
        return {};
    return c.toLower();
}

} // namespace ctl
} // namespace orv
