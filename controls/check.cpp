/*
 * Runs a check box made of two child widgets, a glyph and a caption, which only paint; the Check
 * holds all the state and receives their mouse input through eventFilter(). A press flips the
 * value and shows the pushed picture, and the release raises Click and restarts the hover timer.
 * That timer calls hoverTick(), which switches between the idle and mouse-over pictures. Picture
 * changes go through showLook(), which combines the current value with a look. The timer is
 * started only while the box is enabled, visible and in user mode.
 */
#include "check.h"

#include "forms/mouse_args.h"
#include "pointer.h"
#include "units/units.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace orv {

namespace {

// The glyph: paints the picture the check box shows.
class GlyphBox : public QWidget {
public:
    explicit GlyphBox(Check* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("Picture1"));
        // Tells Qt not to erase the background first. This holds because the 13 x 13 image covers
        // the whole widget, which the Check sizes to match.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, checkGlyph(owner_->shownPicture()));
    }

private:
    Check* owner_;
};

// The caption box: a check box's caption, its own mark hidden under the glyph.
class CaptionBox : public QWidget {
public:
    explicit CaptionBox(Check* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("Check1"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(owner_->BackColor()));
        p.setPen(toQColor(owner_->captionColor()));
        p.setFont(owner_->font());
        // The text starts where a check box puts it: after its mark and a gap.
        const int textLeft = kCheckGlyphSize + 4;
        // The text starts at x = 17 (13 + 4). In a box narrower than that the width is held at 0
        // instead of going negative.
        p.drawText(QRect(textLeft, 0, std::max(0, width() - textLeft), height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, owner_->Caption());
    }

private:
    Check* owner_;
};

// Keeps the low 32 bits, so a system colour stored as a negative number survives: -2147483630
// becomes 0x80000012.
OleColor colorFrom(qint64 v) { return static_cast<OleColor>(static_cast<quint32>(v)); }

} // namespace

Check::Check(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("Check1") : name);
    ambient_.font = parent ? parent->font() : font();
    ambient_.instanceName = objectName();
    captionBox_ = new CaptionBox(this);
    glyph_ = new GlyphBox(this);
    glyph_->resize(kCheckGlyphSize, kCheckGlyphSize);
    // The caption box spans the full width, so the glyph has to be stacked above it to be seen and
    // to get the pointer.
    glyph_->raise();
    glyph_->installEventFilter(this);
    captionBox_->installEventFilter(this);
    timer_.setInterval(kHoverMs);
    connect(&timer_, &QTimer::timeout, this, &Check::hoverTick);
    caption_ = ambient_.instanceName;
    // This can send a FontChange event, whose handler uses captionBox_, so the children must exist
    // by now.
    setFont(ambient_.font);
    captionColor_ = foreColor_;
    showValuePicture();
    resize(units::twipsToPixelsX(195), units::twipsToPixelsY(195));
}

Check::~Check() = default;

void Check::setAmbient(const forms::AmbientProperties& a)
{
    // Only the timer reacts at once. The font and instance name serve as defaults in
    // ReadProperties() and WriteProperties(), so set the ambient before reading a store.
    ambient_ = a;
    if (!ambient_.userMode)
        timer_.stop();
    else
        runHoverTimer();
}

// ---- pictures ----------------------------------------------------------------

void Check::showLook(CheckLook look)
{
    // A value outside 0 to 2 has no picture, and the last one shown stays.
    CheckPicture p;
    if (!checkPictureFor(value_, look, p))
        return;
    // The poll comes here every 10 ms, so a repaint is asked for only when the picture changes.
    if (p != shown_) {
        shown_ = p;
        glyph_->update();
    }
}

void Check::showValuePicture() { showLook(enabled_ ? CheckLook::Idle : CheckLook::Disabled); }

// ---- properties ----------------------------------------------------------------

qint32 Check::Value()
{
    showValuePicture();
    return value_;
}

void Check::setValue(qint32 v)
{
    value_ = v;
    showValuePicture();
}

void Check::setCaption(const QString& text)
{
    caption_ = text;
    captionBox_->update();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void Check::setBackColor(OleColor c)
{
    backColor_ = c;
    update();
    captionBox_->update();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void Check::setForeColor(OleColor c)
{
    foreColor_ = c;
    emit PropertyChanged(QStringLiteral("ForeColor"));
    applyCaptionColor(c);
}

void Check::setDisabledColor(OleColor c)
{
    disabledColor_ = c;
    emit PropertyChanged(QStringLiteral("DisabledColor"));
}

void Check::applyCaptionColor(OleColor c)
{
    captionColor_ = c;
    captionBox_->update();
}

void Check::applyEnabled(bool on)
{
    // Set before the calls below, because runHoverTimer() does nothing while enabled_ is false.
    enabled_ = on;
    if (on) {
        showLook(CheckLook::Idle);
        applyCaptionColor(foreColor_);
        runHoverTimer();
    } else {
        showLook(CheckLook::Disabled);
        timer_.stop();
        applyCaptionColor(disabledColor_);
    }
}

void Check::runHoverTimer()
{
    if (enabled_ && ambient_.userMode && isVisible()) {
        // Goes back to the fast poll, as hoverTick() may have left the slow interval behind.
        timer_.setInterval(kHoverMs);
        timer_.start();
    }
}

void Check::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        // WA_ForceDisabled is set when this widget itself was disabled, not when only its parent
        // was. So enabled_ follows the box's own flag, and disabling a parent leaves the picture
        // and the stored property alone.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        if (own != enabled_)
            applyEnabled(own);
    } else if (e->type() == QEvent::FontChange) {
        captionBox_->update();
    }
    QWidget::changeEvent(e);
}

// ---- store -------------------------------------------------------------------

void Check::ReadProperties(const forms::PropertyBag& bag)
{
    setValue(static_cast<qint32>(bag.readInt(QStringLiteral("Value"), 0)));
    // Assigned directly, so loading raises no PropertyChanged for the caption, the colours or the
    // value.
    caption_ = bag.readString(QStringLiteral("Caption"), ambient_.instanceName);
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    const QVariant f = bag.read(QStringLiteral("Font"), ambient_.font);
    setFont(f.canConvert<QFont>() ? f.value<QFont>() : ambient_.font);
    foreColor_ = colorFrom(bag.readInt(QStringLiteral("ForeColor"), 0));
    backColor_ = colorFrom(bag.readInt(QStringLiteral("BackColor"), 0xFFFFFF));
    disabledColor_ = colorFrom(bag.readInt(QStringLiteral("DisabledColor"), 0xC0C0C0));
    // Needed even after setEnabled(): that sends no event if the state stays the same, and if it
    // does, the handler ran with the colours from before this load.
    applyCaptionColor(enabled_ ? foreColor_ : disabledColor_);
    update();
}

void Check::WriteProperties(forms::PropertyBag& bag) const
{
    // The last argument of each call repeats the default that ReadProperties() uses for the same
    // key; change the two together.
    bag.write(QStringLiteral("Value"), qint64(value_), qint64(0));
    bag.write(QStringLiteral("Caption"), caption_, ambient_.instanceName);
    bag.writeBool(QStringLiteral("Enabled"), enabled_, true);
    bag.write(QStringLiteral("Font"), font(), ambient_.font);
    bag.write(QStringLiteral("ForeColor"), qint64(foreColor_), qint64(0));
    bag.write(QStringLiteral("BackColor"), qint64(backColor_), qint64(0xFFFFFF));
    bag.write(QStringLiteral("DisabledColor"), qint64(disabledColor_), qint64(0xC0C0C0));
}

// ---- layout ------------------------------------------------------------------

void Check::layoutChildren()
{
    glyph_->move(0, (height() - kCheckGlyphSize) / 2);
    // Moves the caption box slightly past the left edge and widens it by the same amount, so its
    // right edge still meets the Check's. At 15 twips to a pixel the shift is 2 pixels.
    const int left = -units::twipsToPixelsX(30);
    captionBox_->setGeometry(left, 0, width() - left, height());
}

void Check::resizeEvent(QResizeEvent*)
{
    layoutChildren();
    applyCaptionColor(enabled_ ? foreColor_ : disabledColor_);
    update();
}

void Check::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), toQColor(backColor_)); }

void Check::showEvent(QShowEvent* e)
{
    // isVisible() is already true inside a show event, so the timer can start here.
    runHoverTimer();
    QWidget::showEvent(e);
}

void Check::hideEvent(QHideEvent* e)
{
    timer_.stop();
    QWidget::hideEvent(e);
}

// ---- input -------------------------------------------------------------------

void Check::hoverTick()
{
    if (!enabled_)
        return; // a tick already queued when the box was disabled
    PointerService& p = pointer();
    QWidget* under = p.widgetAt(p.pos());
    const bool over = under == glyph_ || under == captionBox_;
    showLook(over ? CheckLook::Mouseover : CheckLook::Idle);
    // While the pointer is elsewhere the idle picture stays: poll it seldom
    // (entering the box brings the 10 ms poll back at once).
    const int interval = over ? kHoverMs : kAwayMs;
    // Setting the interval of a running timer restarts its wait, so it is done only on a change. A
    // stopped timer is left alone, as tests may call this directly.
    if (timer_.isActive() && timer_.interval() != interval)
        timer_.setInterval(interval);
}

void Check::onPress(QWidget*, QMouseEvent* e)
{
    qint16 button = static_cast<qint16>(forms::basicButton(e->button()));
    qint16 shift = static_cast<qint16>(forms::basicShift(e->modifiers()));
    float x = float(e->position().x()), y = float(e->position().y());
    // The handler gets its arguments by reference and may change them, so the test below uses the
    // button as it was really pressed. Button 2 raises MouseDown but never flips the value.
    const qint16 pressed = button;
    // A MouseDown handler may delete this box; the guarded pointer tells whether members can still
    // be touched.
    QPointer<Check> self(this);
    emit MouseDown(button, shift, x, y);
    if (!self || pressed == 2)
        return;
    // Otherwise the next tick would replace the pushed picture within 10 ms.
    timer_.stop();
    showLook(CheckLook::Pushed);
    // Flipped last: the MouseDown handler still sees the old value and the pushed picture shows
    // it. An unchecked box shows PushedNoValue while value_ is already 1; the new value's picture
    // follows after the release.
    value_ = value_ == 0 ? 1 : 0;
}

void Check::onRelease(QMouseEvent* e)
{
    if (forms::basicButton(e->button()) == 2)
        return;
    QPointer<Check> self(this);
    emit Click();
    if (self)
        runHoverTimer();
}

bool Check::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != glyph_ && watched != captionBox_)
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::Enter && timer_.isActive() && timer_.interval() != kHoverMs)
        timer_.setInterval(kHoverMs);
    // Disabled: the parts take no input (their events end here).
    const bool input = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                       e->type() == QEvent::MouseButtonDblClick;
    if (!input)
        return false;
    // enabled_ covers the box's own flag and isEnabled() also covers a disabled parent. The check
    // is needed here because event filters run before the widget's own handling.
    if (!enabled_ || !isEnabled())
        return true;
    auto* me = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: onPress(static_cast<QWidget*>(watched), me); break;
    case QEvent::MouseButtonRelease: onRelease(me); break;
    default:
        // The second press of a double click does not change the value; the
        // glyph reports it as a double click.
        if (watched == glyph_) {
            emit DblClick();
        }
        break;
    }
    // Consumed here; a plain QWidget would ignore the press and let it travel on to the parent.
    return true;
}

} // namespace orv
