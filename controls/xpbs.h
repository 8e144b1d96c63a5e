#pragma once
// XpBs: the suite's owner-drawn push button. It draws itself completely
// into an off-screen image (xpbs_paint.h), keeps a rounded window region in
// the XP look (style 3), tracks hover with a 10 ms poll of the pointer
// (pointer.h), and raises Click on a release inside it, on a space release
// and on its access key (Alt + the character after the caption's "&").
//
// Events are signals whose arguments are references, as the host may change
// them; connect them directly. A Click handler may delete the button (or its
// window): the button touches nothing of itself after such a Click.

#include "color/color.h"
#include "forms/property_bag.h"
#include "xpbs_paint.h"

#include <QCursor>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace orv {

class XpBs : public QWidget {
    Q_OBJECT
public:
    // `name` is the instance name the host gives it (the default caption).
    explicit XpBs(QWidget* parent = nullptr, const QString& name = QString());
    ~XpBs() override;

    static constexpr const char* kVersion = "030102-155";

    // ---- host side ----
    // Ambient properties; the default comes from the parent (its font) and
    // the instance name.
    const forms::AmbientProperties& ambient() const { return ambient_; }
    void setAmbient(const forms::AmbientProperties& a);
    // A new instance: every property at its default (no redraw).
    void InitProperties();
    // Load and save the property store in the control's orders.
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    // ---- methods ----
    void Refresh();
    void GoToURL();

    // ---- properties ----
    // `Enabled` is the widget's own enabled flag (setEnabled / setDisabled);
    // a change is reported and redrawn.
    bool Enabled() const;
    // `Font` is the widget font (setFont); a change is reported and redrawn.
    QFont Font() const { return font(); }
    QWidget* hwnd() { return this; }
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int v);
    const ButtonPicture& MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const ButtonPicture& p);
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool v);
    QString URL() const { return url_; }
    void setURL(const QString& v);
    QString Caption() const { return caption_; }
    void setCaption(const QString& v);
    long ButtonStyle() const { return buttonStyle_; }
    void setButtonStyle(long v);
    long PicturePosition() const { return picturePosition_; }
    void setPicturePosition(long v);
    const ButtonPicture& Picture() const { return picture_; }
    void setPicture(const ButtonPicture& p);
    long PictureWidth() const { return pictureWidth_; }
    void setPictureWidth(long v);
    long PictureHeight() const { return pictureHeight_; }
    void setPictureHeight(long v);
    long PictureSize() const { return pictureSize_; }
    void setPictureSize(long v);
    const ButtonPicture& PictureHover() const { return pictureHover_; }
    void setPictureHover(const ButtonPicture& p);
    OleColor XPColor_Pressed() const { return xpColorPressed_; }
    void setXPColor_Pressed(OleColor c);
    OleColor XPColor_Hover() const { return xpColorHover_; }
    void setXPColor_Hover(OleColor c);
    bool XPDefaultColors() const { return xpDefaultColors_; }
    void setXPDefaultColors(bool v);
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor c);
    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    QString SoundOver() const { return soundOver_; }
    void setSoundOver(const QVariant& v);
    QString SoundClick() const { return soundClick_; }
    void setSoundClick(const QString& v);
    QString version() const { return QString::fromLatin1(kVersion); }
    void setVersion(const QString&) {}
    bool DefCurHand() const { return defCurHand_; }
    void setDefCurHand(bool v);
    bool XPShowBorderAlways() const { return xpShowBorderAlways_; }
    void setXPShowBorderAlways(bool v);
    OleColor MaskColor() const { return maskColor_; }
    void setMaskColor(OleColor c);
    bool TransparentBG() const { return transparentBG_; }
    void setTransparentBG(bool v);
    int BEVEL() const { return bevel_; }
    void setBEVEL(int v);
    int BEVELDEPTH() const { return bevelDepth_; }
    void setBEVELDEPTH(int v);

    long OriginalPicSizeW() const { return originalW_; }
    long OriginalPicSizeH() const { return originalH_; }

    // ---- state, for hosts and tests ----
    bool HasFocus() const { return hasFocus_; }
    bool IsPressed() const { return isPressed_; }
    bool IsHovering() const { return isHovering_; }
    bool KeyHeld() const { return keyHeld_; }
    bool hoverTimerActive() const { return overTimer_.isActive(); }
    QChar accessKey() const { return accessKey_; }
    // The finished image of the last redraw.
    const QImage& image() const { return image_; }
    // The back colour the drawing area is cleared to (style 2 changes it).
    OleColor windowBackColor() const { return windowBack_; }
    // Background picture of the parent for the transparent look.
    void setParentBackground(const QImage& img) { parentBackground_ = img; }

    // The hover poll, callable by tests instead of waiting for the timer.
    void overTimerTick();

signals:
    void Click();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseIn(qint16& Shift);
    void MouseOut(qint16& Shift);
    // The named property changed (its store key).
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void report(const QString& key) { emit PropertyChanged(key); }
    // Stores a property, reports it under its key and redraws if asked.
    template <class T, class V>
    void assign(T& field, const V& value, const char* key, bool redraw)
    {
        field = value;
        report(QString::fromLatin1(key));
        if (redraw)
            Refresh();
    }
    void resizeProcedure();
    void SetAccessKey();
    void PlayClickSound();
    void OpenMailto();
    void applyPointer();
    // The handlers, with the arguments the events carry.
    void onMouseDown(qint16 button, qint16 shift, float x, float y);
    void onMouseMove(qint16 button, qint16 shift, float x, float y);
    void onMouseUp(qint16 button, qint16 shift, float x, float y);
    void onKeyDown(qint16 keyCode, qint16 shift);
    void onKeyUp(qint16 keyCode, qint16 shift);
    void onAccessKey();
    bool inside(float x, float y) const;
    ctl::ButtonLook look() const;

    forms::AmbientProperties ambient_;
    bool showFocusRect_ = true;
    int mousePointer_ = 0;
    ButtonPicture mouseIcon_;
    QString url_;
    QString caption_;
    long buttonStyle_ = 2;
    long picturePosition_ = 1;
    ButtonPicture picture_;
    ButtonPicture normalPicture_;
    ButtonPicture pictureHover_;
    long pictureWidth_ = 32, pictureHeight_ = 32, pictureSize_ = 1;
    long originalW_ = 32, originalH_ = 32;
    OleColor xpColorPressed_ = 0x80000014u, xpColorHover_ = 0x80000016u;
    bool xpDefaultColors_ = true;
    OleColor backColor_ = 0x8000000Fu, foreColor_ = 0x80000012u;
    QString soundOver_, soundClick_;
    bool defCurHand_ = false;
    bool xpShowBorderAlways_ = false;
    OleColor maskColor_ = 0;
    bool transparentBG_ = false;
    int bevel_ = 1, bevelDepth_ = 8;

    bool hasFocus_ = false, isPressed_ = false, isHovering_ = false, keyHeld_ = false;
    // A space key-down reached this button and its key-up has not come yet.
    bool spaceSeen_ = false;
    bool loading_ = false;
    qint16 lastButton_ = 0, lastShift_ = 0;
    float lastX_ = 0, lastY_ = 0;
    QChar accessKey_;
    int shortcutId_ = 0;

    QImage image_;
    QImage parentBackground_;
    ctl::ButtonRects rects_;
    OleColor windowBack_ = 0x8000000Fu;
    QTimer overTimer_;
};

// The Basic key code of a key event (letters upper case, digits, space 32,
// Enter 13, Escape 27, arrows 37..40, F1 112...); 0 for keys without one.
qint16 basicKeyCode(int qtKey);

} // namespace orv
