/*
 * Keeps a push button's properties and input state and renders them into an image that paintEvent
 * copies to the screen. Setters and input handlers change fields, then call Refresh, which hands a
 * snapshot from look() to the painter. Qt events are translated to button, shift and key codes and
 * passed to the on... handlers, which update the state and emit the signals. Signal handlers may
 * delete the button, so code that goes on after a signal first checks a QPointer. While loading_
 * is set, font and enabled changes are neither reported nor drawn.
 */
#include "xpbs.h"

#include "forms/mouse_args.h"
#include "links.h"
#include "pointer.h"
#include "shell/shell.h"
#include "units/units.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>

namespace orv {

namespace {

QVariant pictureValue(const ButtonPicture& p)
{
    // An absent picture is stored as a null image, the same value WriteProperties passes as the
    // default.
    if (p.isNone())
        return QVariant(QImage());
    return QVariant(p.image);
}

// Pictures are kept in the store as images; one with an alpha channel is
// an icon (its own transparency), any other a bitmap.
ButtonPicture pictureFrom(const QVariant& v)
{
    QImage img;
    if (v.canConvert<QImage>())
        img = v.value<QImage>();
    if (img.isNull())
        return {};
    return img.hasAlphaChannel() ? ButtonPicture::icon(img) : ButtonPicture::bitmap(img);
}

// Keeps the low 32 bits, so a system colour stored as a signed number survives: -2147483633
// becomes 0x8000000F.
OleColor colorFrom(qint64 v) { return static_cast<OleColor>(static_cast<quint32>(v)); }

// Codes 0 and 99 are dealt with in applyPointer before this is called; unlisted codes give the
// arrow.
Qt::CursorShape cursorShapeOf(int mousePointer)
{
    switch (mousePointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

qint16 basicKeyCode(int k)
{
    // Letters and digits have the same values in Qt as in the result, so they pass unchanged.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return static_cast<qint16>(k);
    // Function keys are consecutive on both sides: F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<qint16>(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Space: return 32;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Keys without an entry give 0; KeyDown and KeyUp are still emitted for them.
    default: return 0;
    }
}

XpBs::XpBs(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("XpBs1") : name);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held, or hovering would go unnoticed.
    setMouseTracking(true);
    // paintEvent covers the whole widget with the image, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    overTimer_.setInterval(10);
    connect(&overTimer_, &QTimer::timeout, this, &XpBs::overTimerTick);
    // The ambient font and name must be set before InitProperties, which takes the starting font
    // and caption from them.
    ambient_.font = parent ? parent->font() : font();
    ambient_.instanceName = objectName();
    InitProperties();
}

XpBs::~XpBs() = default;

void XpBs::setAmbient(const forms::AmbientProperties& a)
{
    // Only the drawing follows the new values: a caption or font already taken from the earlier
    // ambient values stays.
    ambient_ = a;
    Refresh();
}

void XpBs::InitProperties()
{
    backColor_ = 0x8000000Fu;
    windowBack_ = backColor_;
    foreColor_ = 0x80000012u;
    showFocusRect_ = true;
    // setFont raises a font change event; the flag keeps changeEvent from reporting it and from
    // drawing a half-initialised button.
    loading_ = true;
    setFont(ambient_.font);
    loading_ = false;
    caption_ = ambient_.instanceName;
    picturePosition_ = 1;
    buttonStyle_ = 2;
    pictureWidth_ = 32;
    pictureHeight_ = 32;
    pictureSize_ = 1;
    pictureHover_ = {};
    normalPicture_ = {};
    url_.clear();
    xpColorPressed_ = 0x80000014u;
    xpColorHover_ = 0x80000016u;
    xpDefaultColors_ = true;
    soundOver_ = QStringLiteral(".\\resources\\over.wav");
    soundClick_ = QStringLiteral(".\\resources\\click.wav");
    transparentBG_ = false;
    maskColor_ = 0;
    xpShowBorderAlways_ = false;
    defCurHand_ = false;
    bevel_ = 1;
    bevelDepth_ = 8;
    // Reads caption_, so it has to come after the caption is set.
    SetAccessKey();
}

void XpBs::ReadProperties(const forms::PropertyBag& bag)
{
    // Loading reports nothing but the mouse icon, which goes through its setter.
    loading_ = true;
    backColor_ = colorFrom(bag.readInt(QStringLiteral("BackColor"), 0x8000000F));
    // Kept equal to backColor_, since Refresh passes it to the painter separately from the
    // snapshot.
    windowBack_ = backColor_;
    foreColor_ = colorFrom(bag.readInt(QStringLiteral("ForeColor"), 0x80000012));
    showFocusRect_ = bag.readBool(QStringLiteral("ShowFocusRect"), true);
    caption_ = bag.readString(QStringLiteral("Caption"), ambient_.instanceName);
    picturePosition_ = static_cast<long>(bag.readInt(QStringLiteral("PicturePosition"), 1));
    buttonStyle_ = static_cast<long>(bag.readInt(QStringLiteral("ButtonStyle"), 2));
    picture_ = pictureFrom(bag.read(QStringLiteral("Picture")));
    pictureWidth_ = static_cast<long>(bag.readInt(QStringLiteral("PictureWidth"), 32));
    pictureHeight_ = static_cast<long>(bag.readInt(QStringLiteral("PictureHeight"), 32));
    pictureSize_ = static_cast<long>(bag.readInt(QStringLiteral("PictureSize"), 1));
    originalW_ = static_cast<long>(bag.readInt(QStringLiteral("OriginalPicSizeW"), 32));
    originalH_ = static_cast<long>(bag.readInt(QStringLiteral("OriginalPicSizeH"), 32));
    const QVariant f = bag.read(QStringLiteral("Font"), ambient_.font);
    // A stored value that is not a font falls back to the ambient font.
    setFont(f.canConvert<QFont>() ? f.value<QFont>() : ambient_.font);
    pictureHover_ = pictureFrom(bag.read(QStringLiteral("PictureHover")));
    // The same stored picture is read twice: picture_ is what is drawn and may be swapped while
    // hovering, normalPicture_ is what returns afterwards.
    normalPicture_ = pictureFrom(bag.read(QStringLiteral("Picture")));
    setMouseIcon(pictureFrom(bag.read(QStringLiteral("MouseIcon"))));
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    mousePointer_ = static_cast<int>(bag.readInt(QStringLiteral("MousePointer"), 0));
    // setMouseIcon has already applied a cursor, but with the earlier pointer code; this second
    // call uses the code just read.
    applyPointer();
    url_ = bag.readString(QStringLiteral("URL"), QString());
    xpColorPressed_ = colorFrom(bag.readInt(QStringLiteral("XPColor_Pressed"), 0x80000014));
    xpColorHover_ = colorFrom(bag.readInt(QStringLiteral("XPColor_Hover"), 0x80000016));
    xpDefaultColors_ = bag.readBool(QStringLiteral("XPDefaultColors"), true);
    soundOver_ = bag.read(QStringLiteral("SoundOver"), QStringLiteral(".\\resources\\over.wav")).toString();
    soundClick_ = bag.readString(QStringLiteral("SoundClick"), QStringLiteral(".\\resources\\click.wav"));
    defCurHand_ = bag.readBool(QStringLiteral("DefCurHand"), false);
    xpShowBorderAlways_ = bag.readBool(QStringLiteral("XPShowBorderAlways"), false);
    maskColor_ = colorFrom(bag.readInt(QStringLiteral("MaskColor"), 0));
    transparentBG_ = bag.readBool(QStringLiteral("TransparentBG"), false);
    bevel_ = static_cast<int>(bag.readInt(QStringLiteral("BEVEL"), 1));
    bevelDepth_ = static_cast<int>(bag.readInt(QStringLiteral("BEVELDEPTH"), 8));
    // From here on changes are reported again. The two calls below need the loaded caption, style
    // and sizes: one binds the access key, the other sets the shape and draws the finished button.
    loading_ = false;
    SetAccessKey();
    resizeProcedure();
}

void XpBs::WriteProperties(forms::PropertyBag& bag) const
{
    // The defaults passed here have to match those in ReadProperties; otherwise a property left
    // out for equalling its default would come back with another value.
    const QVariant none = pictureValue({});
    bag.write(QStringLiteral("Caption"), caption_, ambient_.instanceName);
    bag.write(QStringLiteral("PicturePosition"), qint64(picturePosition_), qint64(1));
    bag.write(QStringLiteral("ButtonStyle"), qint64(buttonStyle_), qint64(2));
    bag.write(QStringLiteral("Picture"), pictureValue(picture_), none);
    bag.write(QStringLiteral("PictureWidth"), qint64(pictureWidth_), qint64(32));
    bag.write(QStringLiteral("PictureHeight"), qint64(pictureHeight_), qint64(32));
    bag.write(QStringLiteral("PictureSize"), qint64(pictureSize_), qint64(1));
    bag.write(QStringLiteral("OriginalPicSizeW"), qint64(originalW_), qint64(32));
    bag.write(QStringLiteral("OriginalPicSizeH"), qint64(originalH_), qint64(32));
    bag.write(QStringLiteral("PictureHover"), pictureValue(pictureHover_), none);
    bag.writeBool(QStringLiteral("Enabled"), Enabled(), true);
    bag.write(QStringLiteral("Font"), font(), ambient_.font);
    bag.write(QStringLiteral("MouseIcon"), pictureValue(mouseIcon_), none);
    bag.write(QStringLiteral("MousePointer"), qint64(mousePointer_), qint64(0));
    bag.writeBool(QStringLiteral("ShowFocusRect"), showFocusRect_, true);
    bag.write(QStringLiteral("URL"), url_, QString());
    bag.write(QStringLiteral("XPColor_Pressed"), qint64(xpColorPressed_), qint64(0x80000014));
    bag.write(QStringLiteral("XPColor_Hover"), qint64(xpColorHover_), qint64(0x80000016));
    bag.writeBool(QStringLiteral("XPDefaultColors"), xpDefaultColors_, true);
    bag.write(QStringLiteral("BackColor"), qint64(backColor_), qint64(0x8000000F));
    bag.write(QStringLiteral("ForeColor"), qint64(foreColor_), qint64(0x80000012));
    bag.write(QStringLiteral("SoundOver"), soundOver_, QStringLiteral(".\\resources\\over.wav"));
    bag.write(QStringLiteral("SoundClick"), soundClick_, QStringLiteral(".\\resources\\click.wav"));
    bag.writeBool(QStringLiteral("DefCurHand"), defCurHand_, false);
    bag.writeBool(QStringLiteral("XPShowBorderAlways"), xpShowBorderAlways_, false);
    bag.write(QStringLiteral("MaskColor"), qint64(maskColor_), qint64(0));
    bag.writeBool(QStringLiteral("TransparentBG"), transparentBG_, false);
    bag.write(QStringLiteral("BEVEL"), qint64(bevel_), qint64(1));
    bag.write(QStringLiteral("BEVELDEPTH"), qint64(bevelDepth_), qint64(8));
}

// ---- properties ----------------------------------------------------------

bool XpBs::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void XpBs::setMousePointer(int v)
{
    mousePointer_ = v;
    applyPointer();
    report(QStringLiteral("MousePointer"));
}

void XpBs::setMouseIcon(const ButtonPicture& p)
{
    mouseIcon_ = p;
    applyPointer();
    report(QStringLiteral("MouseIcon"));
}

void XpBs::applyPointer()
{
    // Code 0 drops the button's own cursor, so the parent's shows. Code 99 uses the mouse icon, or
    // the pointing hand when there is none.
    if (mousePointer_ == 0) {
        unsetCursor();
    } else if (mousePointer_ == 99) {
        if (mouseIcon_.isNone())
            setCursor(Qt::PointingHandCursor);
        else
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image)));
    } else {
        setCursor(cursorShapeOf(mousePointer_));
    }
}

void XpBs::setShowFocusRect(bool v) { assign(showFocusRect_, v, "ShowFocusRect", true); }

void XpBs::setURL(const QString& v) { assign(url_, v, "URL", false); }

void XpBs::setCaption(const QString& v)
{
    caption_ = v;
    report(QStringLiteral("Caption"));
    // Follows the assignment because the key is derived from caption_; the shortcut of the former
    // caption is released there.
    SetAccessKey();
    Refresh();
}

void XpBs::setButtonStyle(long v)
{
    buttonStyle_ = v;
    report(QStringLiteral("ButtonStyle"));
    // Style 3 does not combine with a transparent background, so choosing it switches that
    // property off.
    if (v == 3)
        setTransparentBG(false);
    // More than a redraw is needed, as style 3 also cuts the widget's outline in this call.
    resizeProcedure();
}

void XpBs::setPicturePosition(long v) { assign(picturePosition_, v, "PicturePosition", true); }

void XpBs::setPicture(const ButtonPicture& p)
{
    picture_ = p;
    // Replaced together with picture_, or the end of hovering would bring back the former picture.
    normalPicture_ = p;
    if (p.isNone()) {
        originalW_ = 32;
        originalH_ = 32;
    } else {
        // The picture's own size: HIMETRIC converted back to pixels, which
        // for a picture made from pixels is its pixel size.
        originalW_ = p.image.width();
        originalH_ = p.image.height();
    }
    // Size code 2 means the picture's own size, so the drawn size follows each new picture; with
    // other codes it stays.
    if (pictureSize_ == 2) {
        pictureWidth_ = originalW_;
        pictureHeight_ = originalH_;
    }
    report(QStringLiteral("Picture"));
    Refresh();
}

void XpBs::setPictureWidth(long v) { assign(pictureWidth_, v, "PictureWidth", true); }

void XpBs::setPictureHeight(long v) { assign(pictureHeight_, v, "PictureHeight", true); }

void XpBs::setPictureSize(long v)
{
    pictureSize_ = v;
    // Code 0 gives 16 x 16, 1 gives 32 x 32 and 2 the picture's own size, or 32 x 32 without a
    // picture. Other codes are stored but leave width and height alone.
    if (v == 0) {
        pictureWidth_ = pictureHeight_ = 16;
    } else if (v == 1) {
        pictureWidth_ = pictureHeight_ = 32;
    } else if (v == 2) {
        const bool has = !picture_.isNone();
        pictureWidth_ = has ? originalW_ : 32;
        pictureHeight_ = has ? originalH_ : 32;
    }
    report(QStringLiteral("PictureSize"));
    Refresh();
}

void XpBs::setPictureHover(const ButtonPicture& p) { assign(pictureHover_, p, "PictureHover", false); }

void XpBs::setXPColor_Pressed(OleColor c) { assign(xpColorPressed_, c, "XPColor_Pressed", false); }

void XpBs::setXPColor_Hover(OleColor c) { assign(xpColorHover_, c, "XPColor_Hover", false); }

void XpBs::setXPDefaultColors(bool v) { assign(xpDefaultColors_, v, "XPDefaultColors", false); }

void XpBs::setBackColor(OleColor c)
{
    backColor_ = c;
    // look() carries backColor_ while Refresh passes windowBack_ on its own, so both have to
    // change together.
    windowBack_ = c;
    report(QStringLiteral("BackColor"));
    Refresh();
}

void XpBs::setForeColor(OleColor c) { assign(foreColor_, c, "ForeColor", true); }

void XpBs::setSoundOver(const QVariant& v)
{
    soundOver_ = v.toString();
    report(QStringLiteral("SoundOver"));
}

void XpBs::setSoundClick(const QString& v) { assign(soundClick_, v, "SoundClick", false); }

void XpBs::setDefCurHand(bool v) { assign(defCurHand_, v, "DefCurHand", false); }

void XpBs::setXPShowBorderAlways(bool v) { assign(xpShowBorderAlways_, v, "XPShowBorderAlways", false); }

void XpBs::setMaskColor(OleColor c) { assign(maskColor_, c, "MaskColor", true); }

void XpBs::setTransparentBG(bool v) { assign(transparentBG_, v, "TransparentBG", true); }

void XpBs::setBEVEL(int v) { assign(bevel_, v, "BEVEL", true); }

void XpBs::setBEVELDEPTH(int v) { assign(bevelDepth_, v, "BEVELDEPTH", true); }

// ---- drawing ---------------------------------------------------------------

ctl::ButtonLook XpBs::look() const
{
    // The painter works from this copy alone. The picture is whichever one hovering has currently
    // put into picture_, and the font is read from the widget because it has no field of its own.
    ctl::ButtonLook l;
    l.style = buttonStyle_;
    l.enabled = Enabled();
    l.pressed = isPressed_;
    l.hovering = isHovering_;
    l.hasFocus = hasFocus_;
    l.showFocusRect = showFocusRect_;
    l.xpDefaultColors = xpDefaultColors_;
    l.xpShowBorderAlways = xpShowBorderAlways_;
    l.transparentBG = transparentBG_;
    l.userMode = ambient_.userMode;
    l.displayAsDefault = ambient_.displayAsDefault;
    l.backColor = backColor_;
    l.foreColor = foreColor_;
    l.xpColorPressed = xpColorPressed_;
    l.xpColorHover = xpColorHover_;
    l.maskColor = maskColor_;
    l.bevel = bevel_;
    l.bevelDepth = bevelDepth_;
    l.caption = caption_;
    l.font = font();
    l.picture = picture_;
    l.picturePosition = picturePosition_;
    l.pictureWidth = pictureWidth_;
    l.pictureHeight = pictureHeight_;
    l.originalPicSizeW = originalW_;
    l.originalPicSizeH = originalH_;
    l.parentBackground = parentBackground_;
    l.posOnParent = pos();
    return l;
}

void XpBs::Refresh()
{
    const QSize s = size();
    // A button without an area has nothing to draw into; a later resize comes back here.
    if (s.width() <= 0 || s.height() <= 0)
        return;
    // The image is reallocated only when the size differs; otherwise the painter draws over the
    // former content.
    if (image_.size() != s)
        image_ = QImage(s, QImage::Format_RGB32);
    ctl::PaintButton(image_, look(), rects_, windowBack_);
    update();
}

void XpBs::resizeProcedure()
{
    // 150 twips are 10 pixels at 96 dpi. Only a side shorter than 10 pixels is enlarged; the other
    // keeps its length.
    const int minW = units::twipsToPixelsX(150), minH = units::twipsToPixelsY(150);
    if (width() < 10 || height() < 10)
        resize(width() < 10 ? minW : width(), height() < 10 ? minH : height());
    // Read again after the possible resize, so the focus frame and the mask fit the enlarged
    // button.
    const int w = width(), h = height();
    // The focus frame lies 4 pixels inside each edge: a 90 x 25 button gets (4,4) to (86,21).
    rects_.focus = ctl::ltrb(4, 4, w - 4, h - 4);
    // The mask is cut for one exact size and has to be rebuilt whenever the size changes.
    if (buttonStyle_ == 3)
        setMask(ctl::MakeXPRegion(w, h));
    Refresh();
}

void XpBs::paintEvent(QPaintEvent*)
{
    // Catches a paint that arrives while the image does not yet have the widget's size.
    if (image_.size() != size())
        Refresh();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void XpBs::resizeEvent(QResizeEvent*) { resizeProcedure(); }

void XpBs::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange) {
        // setFont and setEnabled report through this event, so it is the single place where those
        // two properties are announced.
        if (!loading_)
            report(e->type() == QEvent::FontChange ? QStringLiteral("Font") : QStringLiteral("Enabled"));
        if (!loading_)
            Refresh();
    }
    QWidget::changeEvent(e);
}

// ---- input -----------------------------------------------------------------

bool XpBs::inside(float x, float y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

void XpBs::onMouseDown(qint16 button, qint16 shift, float x, float y)
{
    // Kept for mouseDoubleClickEvent, which replays this press with the same arguments.
    lastButton_ = button;
    lastShift_ = shift;
    lastX_ = x;
    lastY_ = y;
    // Button 2 neither presses nor clicks, but its MouseDown and MouseUp signals are still sent.
    if (button != 2) {
        isPressed_ = true;
        Refresh();
    }
    emit MouseDown(button, shift, x, y);
}

void XpBs::onMouseMove(qint16 button, qint16 shift, float x, float y)
{
    // While a button is held, moves also arrive from outside the widget, hence the bounds test.
    // The hover flag lets MouseIn be sent once per entry instead of on every move.
    if (inside(x, y) && !isHovering_) {
        // Leaving is found by polling: overTimerTick runs every 10 ms until the pointer is over
        // another widget.
        overTimer_.start();
        isHovering_ = true;
        // Without a hover picture the normal one stays in place.
        if (!pictureHover_.isNone())
            picture_ = pictureHover_;
        QPointer<XpBs> self(this);
        emit MouseIn(shift);
        if (!self)
            return;
        Refresh();
    }
    emit MouseMove(button, shift, x, y);
}

void XpBs::overTimerTick()
{
    PointerService& p = pointer();
    // Still over the button, so the timer keeps running and nothing changes.
    if (p.widgetAt(p.pos()) == this)
        return;
    // Stopped before the signal, so a handler that runs its own event loop gets no second MouseOut
    // from this timer.
    overTimer_.stop();
    isHovering_ = false;
    picture_ = normalPicture_;
    QPointer<XpBs> self(this);
    qint16 shift = lastShift_;
    emit MouseOut(shift);
    if (!self)
        return;
    Refresh();
    if (isPressed_) {
        // The button is held but the pointer has left: it is drawn raised once, then the flag is
        // put back. If the pointer returns with the button still held, the redraw in onMouseMove
        // shows it pressed again.
        isPressed_ = false;
        Refresh();
        isPressed_ = true;
    }
}

void XpBs::onMouseUp(qint16 button, qint16 shift, float x, float y)
{
    isPressed_ = false;
    if (button != 2) {
        Refresh();
        // Letting go outside the button cancels the click, yet MouseUp is still sent.
        if (inside(x, y)) {
            QPointer<XpBs> self(this);
            // The order is sound, Click, address, MouseUp. If the Click handler deletes the
            // button, the last two are dropped.
            PlayClickSound();
            emit Click();
            if (!self)
                return;
            GoToURL();
        }
    }
    emit MouseUp(button, shift, x, y);
}

void XpBs::onKeyDown(qint16 keyCode, qint16 shift)
{
    // Marks that the space bar went down here; onKeyUp clicks only then, so a space pressed in
    // another control and released here does nothing.
    if (keyCode == 32)
        spaceSeen_ = true;
    // A held key repeats: the pressed look is set on the first press only, while KeyDown is
    // emitted for each repeat.
    if (!keyHeld_) {
        if (keyCode == 32) {
            isPressed_ = true;
            isHovering_ = true;
            Refresh();
        }
        keyHeld_ = true;
    }
    emit KeyDown(keyCode, shift);
}

void XpBs::onKeyUp(qint16 keyCode, qint16 shift)
{
    QPointer<XpBs> self(this);
    if (keyCode == 32 && spaceSeen_) {
        spaceSeen_ = false;
        isPressed_ = false;
        isHovering_ = false;
        Refresh();
        // Releasing the space bar takes the mouse path with button 1 at (0,0), which counts as
        // inside, so it gives the same sound, Click, address and MouseUp as a mouse click.
        onMouseUp(1, shift, 0, 0);
        if (!self)
            return;
    }
    // Reached only when the button outlived the click, since this writes to a member.
    keyHeld_ = false;
    emit KeyUp(keyCode, shift);
}

void XpBs::onAccessKey()
{
    // Enabled() looks at the button's own setting only; isEnabled() is also false when a parent is
    // disabled.
    if (!Enabled() || !isEnabled())
        return;
    QPointer<XpBs> self(this);
    // The access key clicks without the sound, the pressed look or the mouse signals.
    emit Click();
    if (self)
        GoToURL();
}

void XpBs::mousePressEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    onMouseDown(static_cast<qint16>(forms::basicButton(e->button())),
                static_cast<qint16>(forms::basicShift(e->modifiers())), float(p.x()), float(p.y()));
}

void XpBs::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    // A move passes the set of buttons held down, while press and release pass the one button that
    // changed.
    onMouseMove(static_cast<qint16>(forms::basicButtons(e->buttons())),
                static_cast<qint16>(forms::basicShift(e->modifiers())), float(p.x()), float(p.y()));
}

void XpBs::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    onMouseUp(static_cast<qint16>(forms::basicButton(e->button())),
              static_cast<qint16>(forms::basicShift(e->modifiers())), float(p.x()), float(p.y()));
}

// The second press of a double click replays the last mouse-down, so the
// release that follows clicks a second time; Qt's own handler would run a
// second, different press.
void XpBs::mouseDoubleClickEvent(QMouseEvent*)
{
    onMouseDown(lastButton_, lastShift_, lastX_, lastY_);
}

void XpBs::keyPressEvent(QKeyEvent* e)
{
    const qint16 code = basicKeyCode(e->key());
    QPointer<XpBs> self(this);
    onKeyDown(code, static_cast<qint16>(forms::basicShift(e->modifiers())));
    if (!self)
        return;
    const QString text = e->text();
    // KeyPress is sent only for characters 1 to 255: an "é" (233) passes, a euro sign (8364) does
    // not. Arrow and function keys carry no text and send KeyDown alone.
    if (!text.isEmpty() && text.at(0).unicode() < 256 && text.at(0).unicode() > 0) {
        qint16 ascii = static_cast<qint16>(text.at(0).unicode());
        emit KeyPress(ascii);
        if (!self)
            return;
    }
    // Keys the button does not act on still reach the window (Enter, Escape).
    if (code == 32)
        e->accept();
    else
        e->ignore();
}

void XpBs::keyReleaseEvent(QKeyEvent* e)
{
    // Qt reports a held key as release/press pairs: only the real release counts.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    const qint16 code = basicKeyCode(e->key());
    onKeyUp(code, static_cast<qint16>(forms::basicShift(e->modifiers())));
}

void XpBs::focusInEvent(QFocusEvent* e)
{
    // Set before Refresh, so the focus look appears in this very redraw.
    hasFocus_ = true;
    Refresh();
    QWidget::focusInEvent(e);
}

void XpBs::focusOutEvent(QFocusEvent* e)
{
    hasFocus_ = false;
    // The release will go to another widget, so without this the button would stay drawn as
    // pressed.
    isPressed_ = false;
    // A key held while the focus leaves is released elsewhere: forget it, and
    // the hover look that the space bar gave.
    if (spaceSeen_)
        isHovering_ = overTimer_.isActive() && pointer().widgetAt(pointer().pos()) == this;
    spaceSeen_ = false;
    keyHeld_ = false;
    Refresh();
    QWidget::focusOutEvent(e);
}

bool XpBs::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        // An id of 0 stands for no shortcut and must not match; shortcuts with other ids go on to
        // QWidget.
        if (se->shortcutId() == shortcutId_ && shortcutId_ != 0) {
            onAccessKey();
            return true;
        }
    }
    return QWidget::event(e);
}

void XpBs::SetAccessKey()
{
    accessKey_ = ctl::AccessKeyOf(caption_);
    // The old shortcut is released first, or the letter of the former caption would keep clicking
    // the button.
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    // A caption without an access key leaves the id at 0, and event() then ignores shortcuts.
    if (!accessKey_.isNull())
        shortcutId_ = grabShortcut(QKeySequence(QStringLiteral("Alt+") + accessKey_.toUpper()));
}

// ---- sound and address -------------------------------------------------------

void XpBs::PlayClickSound() { playSoundFile(programRelativePath(soundClick_)); }

void XpBs::GoToURL()
{
    // Mail addresses bypass the installed navigator and go to the shell. The comparison is
    // case-sensitive, so "MAILTO:" takes the navigator's way; an empty address does nothing.
    if (url_.left(7) == QLatin1String("mailto:"))
        OpenMailto();
    else if (!url_.isEmpty())
        navigateTo(url_);
}

void XpBs::OpenMailto() { shell::openWithHandler(url_, QString(), QStringLiteral("open")); }

} // namespace orv
