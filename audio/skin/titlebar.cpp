/*
 * Paints a caption strip with an icon, text, and minimise and close buttons, and starts moving the
 * host window when the strip is pressed. The parts have boxes in twips: layoutStrip places them on
 * resize, and toPixels converts them for painting and hit tests. A press stores its part, and a
 * left-button release over the same button emits the click signal. Button looks 0, 1 and 2 are
 * normal, hovered and pressed; a timer returns them to 0 once the pointer has left the bar.
 */
#include "titlebar.h"

#include "art.h"
#include "basic/basic.h"
#include "color/color.h"
#include "fonts.h"
#include "pointer.h"
#include "units/units.h"
#include "window_mover.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace orv::skin {

namespace {
constexpr int kHeight = 360;       // twips, whatever the host asks
constexpr int kButtonTwips = 300;  // the 20 x 20 button pictures
constexpr int kLeftW = 375, kRightW = 435;

// Position and size are converted separately, so a part keeps its pixel size wherever it stands.
// At 15 twips to the pixel, 375 becomes 25.
QRect toPixels(const QRect& tw)
{
    return QRect(units::twipsToPixelsX(tw.x()), units::twipsToPixelsY(tw.y()), units::twipsToPixelsX(tw.width()),
                 units::twipsToPixelsY(tw.height()));
}
} // namespace

WMTitleBar::WMTitleBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The design places, until the first layout.
    box_[CaptionLabel] = QRect(2010, 60, 0, 195);
    box_[ShadowLabel] = QRect(2040, 90, 0, 195);
    // layoutStrip moves neither the icon nor the left end, so their design places are also the
    // final ones.
    box_[IconImage] = QRect(180, 60, 240, 240);
    box_[MinImage] = QRect(4170, 30, kButtonTwips, kButtonTwips);
    box_[LeftImage] = QRect(0, 0, kLeftW, kHeight);
    box_[CloseImage] = QRect(4530, 30, kButtonTwips, kButtonTwips);
    box_[RightImage] = QRect(4500, 0, kRightW, kHeight);
    box_[MidImage] = QRect(360, 0, 4140, kHeight);
    icon_ = art::defaultIcon();
    tmrOver_.setInterval(10);
    connect(&tmrOver_, &QTimer::timeout, this, &WMTitleBar::tmrOverTick);
    minLook_ = closeLook_ = 0;
    hasClose_ = hasMin_ = true;
    setCaption(QStringLiteral("Title Bar"));
    setFixedHeight(units::twipsToPixelsY(kHeight));
}

QFont WMTitleBar::captionFont() const { return classicFont(QStringLiteral("Tahoma"), 8.25, true); }

int WMTitleBar::captionWidthTwips() const
{
    return units::pixelsToTwipsX(QFontMetrics(captionFont()).horizontalAdvance(caption_));
}

void WMTitleBar::setCaption(const QString& text)
{
    caption_ = text;
    // Auto-size: the labels take the text's width where they stand.
    const int wc = captionWidthTwips();
    box_[CaptionLabel].setWidth(wc);
    box_[ShadowLabel].setWidth(wc);
    update();
}

void WMTitleBar::setHasClose(bool flag)
{
    hasClose_ = flag;
    update();
}

void WMTitleBar::setHasMin(bool flag)
{
    hasMin_ = flag;
    update();
}

void WMTitleBar::setIcon(const QImage& picture)
{
    icon_ = picture;
    update();
    emit PropertyChanged(QStringLiteral("Ico"));
}

void WMTitleBar::InitProperties()
{
    hasClose_ = hasMin_ = true;
    setCaption(QStringLiteral("Title Bar"));
}

void WMTitleBar::ReadProperties(const forms::PropertyBag& bag)
{
    setHasClose(bag.readBool(QStringLiteral("HasClose"), true));
    setHasMin(bag.readBool(QStringLiteral("HasMin"), true));
    setCaption(bag.readString(QStringLiteral("Caption"), QStringLiteral("Title Bar")));
    const QVariant ico = bag.read(QStringLiteral("Ico"));
    // A missing or null picture keeps the icon already set, so the default survives a bag without
    // one. The direct assignment sends no PropertyChanged.
    if (ico.canConvert<QImage>() && !ico.value<QImage>().isNull())
        icon_ = ico.value<QImage>();
    update();
}

void WMTitleBar::WriteProperties(forms::PropertyBag& bag) const
{
    bag.writeBool(QStringLiteral("HasClose"), hasClose_, true);
    bag.writeBool(QStringLiteral("HasMin"), hasMin_, true);
    bag.write(QStringLiteral("Caption"), caption_, QStringLiteral("Title Bar"));
    if (!icon_.isNull())
        bag.write(QStringLiteral("Ico"), icon_);
}

// Modes 1 and 2 centre the text between the icon's right edge i and the room kept for buttons, 400
// twips apiece: a 300 button and a 100 gap. With w 4800, i 420 and wc 900, mode 2 gives (4800 -
// 800 + 420) / 2 - 450 = 1760 and mode 1 gives 1960. Mode 0 ignores the icon and gives 1950.
int WMTitleBar::captionLeftFor(int mode, int w, int wc, int i)
{
    double left;
    switch (mode) {
    case 1: left = (w - 400 + i) / 2.0 - wc / 2.0; break;
    case 2: left = (w - 800 + i) / 2.0 - wc / 2.0; break;
    default: left = w / 2.0 - wc / 2.0; break;
    }
    return static_cast<int>(basic::roundHalfEven(left));
}

int WMTitleBar::CaptionLeft(int mode) const
{
    const int w = units::pixelsToTwipsX(width());
    const QRect& ic = box_[IconImage];
    return captionLeftFor(mode, w, box_[CaptionLabel].width(), ic.left() + ic.width());
}

void WMTitleBar::layoutStrip()
{
    // Changing the height causes another resize event and so comes back here; the test ends that
    // loop.
    if (height() != units::twipsToPixelsY(kHeight))
        setFixedHeight(units::twipsToPixelsY(kHeight));
    const int w = units::pixelsToTwipsX(width());
    box_[MinImage].moveTop(kHeight / 2 - box_[MinImage].height() / 2);
    box_[CloseImage].moveTop(kHeight / 2 - box_[CloseImage].height() / 2);
    const QRect& left = box_[LeftImage];
    // A strip narrower than its two ends gets a middle of width 0.
    const int midW = std::max(0, w - (box_[RightImage].width() + left.width()));
    // The right end follows the middle: at w 4800 the middle is 3990 wide from 375, and the right
    // end starts at 4365.
    box_[MidImage] = QRect(left.left() + left.width(), 0, midW, kHeight);
    box_[RightImage].moveLeft(box_[MidImage].left() + box_[MidImage].width());

    int mode = 0;
    if (hasClose_) {
        // Buttons are placed from the right edge inwards with gaps of 100 twips: at w 4800 close
        // stands at 4400 and minimise at 4000, or at 4400 when it is alone.
        box_[CloseImage].moveLeft(w - box_[CloseImage].width() - 100);
        if (hasMin_)
            box_[MinImage].moveLeft(box_[CloseImage].left() - box_[MinImage].width() - 100);
        mode = hasMin_ ? 2 : 1;
    } else if (hasMin_) {
        box_[MinImage].moveLeft(w - box_[MinImage].width() - 100);
        mode = 2;
    }
    box_[CaptionLabel].moveLeft(CaptionLeft(mode));
    box_[ShadowLabel].moveLeft(box_[CaptionLabel].left() + 30);
    update();
}

bool WMTitleBar::partVisible(Part p) const
{
    if (p == MinImage)
        return hasMin_;
    if (p == CloseImage)
        return hasClose_;
    return p != None;
}

QRect WMTitleBar::partTwips(Part p) const { return partVisible(p) ? box_[p] : QRect(); }

WMTitleBar::Part WMTitleBar::partAt(QPoint pixel) const
{
    // Where boxes overlap, the first match in enum order wins, so a button must come before the
    // strip picture beneath it. None ends the loop and must stay the last value.
    for (int i = 0; i < None; ++i) {
        const Part p = static_cast<Part>(i);
        if (partVisible(p) && toPixels(box_[p]).contains(pixel))
            return p;
    }
    return None;
}

bool WMTitleBar::CursorOverBar() const
{
    const PointerService& ptr = pointer();
    // Asks which widget is under the pointer, so another window covering the bar counts as the
    // pointer having left.
    return ptr.widgetAt(ptr.pos()) == this;
}

void WMTitleBar::DragParent()
{
    if (QWidget* host = window(); host && host != this)
        windowMover().startMove(host);
}

void WMTitleBar::tmrOverTick()
{
    if (CursorOverBar())
        return;
    minLook_ = closeLook_ = 0;
    tmrOver_.stop();
    update();
}

void WMTitleBar::resizeEvent(QResizeEvent*) { layoutStrip(); }

void WMTitleBar::mousePressEvent(QMouseEvent* e)
{
    const Part p = partAt(e->position().toPoint());
    pressed_ = p;
    switch (p) {
    case MinImage:
        if (e->button() == Qt::LeftButton) {
            minLook_ = 2;
            update();
        }
        break;
    case CloseImage:
        if (e->button() == Qt::LeftButton) {
            closeLook_ = 2;
            update();
        }
        break;
    case CaptionLabel:
    case IconImage:
    case LeftImage:
    case MidImage:
    case RightImage:
        DragParent();
        break;
    default:
        break;
    }
}

void WMTitleBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(e);
}

void WMTitleBar::mouseMoveEvent(QMouseEvent* e)
{
    switch (partAt(e->position().toPoint())) {
    case MinImage:
        minLook_ = 1;
        tmrOver_.start();
        break;
    case CloseImage:
        closeLook_ = 1;
        tmrOver_.start();
        break;
    case CaptionLabel:
    case IconImage:
    case LeftImage:
    case MidImage:
    case RightImage:
        // On the strip both looks are cleared at once, without waiting for the timer to see the
        // pointer leave the bar.
        minLook_ = closeLook_ = 0;
        break;
    default:
        return;
    }
    update();
}

void WMTitleBar::mouseReleaseEvent(QMouseEvent* e)
{
    // pressed_ is cleared before the tests, so a release elsewhere cancels the click and leaves
    // nothing for a later release to match.
    const Part was = pressed_;
    pressed_ = None;
    if (e->button() != Qt::LeftButton || partAt(e->position().toPoint()) != was)
        return;
    if (was == MinImage) {
        minLook_ = 2;
        update();
        emit ClickMin();
    } else if (was == CloseImage) {
        closeLook_ = 2;
        update();
        emit ClickClose();
    }
}

void WMTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(systemColor(syscolor::Window)));
    // Back to front.
    p.drawImage(toPixels(box_[MidImage]), art::titleBarMid());
    // The ends and buttons are drawn at their pictures' own size; only the middle and the icon are
    // scaled to their boxes.
    p.drawImage(toPixels(box_[RightImage]).topLeft(), art::titleBarRight());
    if (hasClose_)
        p.drawImage(toPixels(box_[CloseImage]).topLeft(), art::closeButton(closeLook_));
    p.drawImage(toPixels(box_[LeftImage]).topLeft(), art::titleBarLeft());
    if (hasMin_)
        p.drawImage(toPixels(box_[MinImage]).topLeft(), art::minButton(minLook_));
    if (!icon_.isNull())
        p.drawImage(toPixels(box_[IconImage]), icon_);
    p.setFont(captionFont());
    const QFontMetrics fm(p.font());
    const QRect shadow = toPixels(box_[ShadowLabel]);
    p.setPen(toQColor(systemColor(syscolor::ButtonText)));
    // drawText takes the baseline, so the ascent is added to the label's top. The shadow goes
    // first to lie under the caption.
    p.drawText(shadow.left(), shadow.top() + fm.ascent(), caption_);
    const QRect cap = toPixels(box_[CaptionLabel]);
    p.setPen(toQColor(RGB(192, 192, 192)));
    p.drawText(cap.left(), cap.top() + fm.ascent(), caption_);
}

} // namespace orv::skin
