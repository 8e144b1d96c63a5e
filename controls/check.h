#pragma once
// Check: the suite's three-state picture check box. A 13 x 13 glyph at the
// left edge shows one of twelve pictures (check_glyphs.h) for its value and
// look; a caption box under and right of it shows the caption. A press
// changes the value (0 -> 1, 1 or 2 -> 0) and the release raises Click; a
// 10 ms poll of the pointer (pointer.h) switches the hover pictures. While
// the pointer is away the poll slows down until it enters a part again.

#include "check_glyphs.h"
#include "color/color.h"
#include "forms/property_bag.h"

#include <QTimer>
#include <QWidget>

namespace orv {

class Check : public QWidget {
    Q_OBJECT
public:
    explicit Check(QWidget* parent = nullptr, const QString& name = QString());
    ~Check() override;

    // ---- host side ----
    const forms::AmbientProperties& ambient() const { return ambient_; }
    void setAmbient(const forms::AmbientProperties& a);
    // Every property stored once, under one key.
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    // ---- properties ----
    // Reading the value shows its idle (or disabled) picture again.
    qint32 Value();
    qint32 value() const { return value_; }
    void setValue(qint32 v);
    // `Enabled`: the widget's own flag (setEnabled / setDisabled).
    bool Enabled() const { return enabled_; }
    QFont Font() const { return font(); }
    QString Caption() const { return caption_; }
    void setCaption(const QString& text);
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor c);
    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    OleColor DisabledColor() const { return disabledColor_; }
    void setDisabledColor(OleColor c);

    // ---- state, for hosts and tests ----
    CheckPicture shownPicture() const { return shown_; }
    // The colour the caption is drawn in now.
    OleColor captionColor() const { return captionColor_; }
    bool hoverTimerActive() const { return timer_.isActive(); }
    QWidget* glyph() const { return glyph_; }
    QWidget* captionBox() const { return captionBox_; }
    // The hover poll, callable by tests instead of waiting for the timer.
    void hoverTick();

signals:
    void Click();
    void DblClick();
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void showLook(CheckLook look);
    void showValuePicture();
    void applyEnabled(bool on);
    void applyCaptionColor(OleColor c);
    void runHoverTimer();
    void layoutChildren();
    void onPress(QWidget* from, QMouseEvent* e);
    void onRelease(QMouseEvent* e);

    forms::AmbientProperties ambient_;
    qint32 value_ = 0;
    bool enabled_ = true;
    QString caption_;
    OleColor backColor_ = 0xFFFFFFu;
    OleColor foreColor_ = 0;
    OleColor disabledColor_ = 0xC0C0C0u;
    OleColor captionColor_ = 0;
    CheckPicture shown_ = CheckPicture::IdleNoValue;
    QWidget* glyph_ = nullptr;
    QWidget* captionBox_ = nullptr;
    static constexpr int kHoverMs = 10, kAwayMs = 250;
    QTimer timer_;
};

} // namespace orv
