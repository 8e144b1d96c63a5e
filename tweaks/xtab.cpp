/*
 * Draws a strip of tabs and shows one child page beneath it. Captions, pages and enabled flags are
 * parallel lists built in the constructor, so one index serves all three. tabRect is the shared
 * geometry: painting draws into its rectangles and a left click is tested against them before
 * going to setCurrentIndex, which swaps the pages and emits currentChanged.
 */
#include "tweaks/xtab.h"

#include "color/color.h"
#include "fonts.h"
#include "units/units.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace zuruv {

namespace {
const QColor kBorder(145, 156, 155);
const QColor kShade(240, 240, 234);
const QColor kDisabledText(160, 160, 160);
} // namespace

XTab::XTab(const QStringList& captions, QWidget* parent)
    : QWidget(parent)
    , captions_(captions)
{
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    for (int i = 0; i < captions.size(); ++i) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        page->setVisible(i == 0);
        pages_.append(page);
        enabled_.append(true);
    }
}

QRect XTab::tabRect(int i) const
{
    // Widths are measured in bold for every tab, so selecting one doesn't shift the others. With
    // text widths 40 and 50 and tab 0 active, tab 0 is 62 wide at x 0 and tab 1 is 68 wide at x
    // 60. The active tab's extra height reaches the page's border row.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int x = 2;
    for (int k = 0; k < captions_.size(); ++k) {
        const int w = fm.horizontalAdvance(captions_[k]) + 18;
        if (k == i)
            return k == current_ ? QRect(x - 2, 0, w + 4, kStripHeight + 1) : QRect(x, 2, w, kStripHeight - 2);
        x += w;
    }
    return {};
}

void XTab::setCurrentIndex(int i)
{
    // The range test must precede the enabled_ lookup. Reselecting the current tab emits nothing.
    if (i < 0 || i >= count() || i == current_ || !enabled_[i])
        return;
    pages_[current_]->hide();
    current_ = i;
    pages_[current_]->show();
    update();
    emit currentChanged(i);
}

void XTab::setTabEnabled(int i, bool on)
{
    if (i < 0 || i >= count())
        return;
    // Disabling the current tab leaves its page showing.
    enabled_[i] = on;
    update();
}

void XTab::place(int i, QWidget* w, int xTwips, int yTwips, int wTwips, int hTwips)
{
    // Sizes the pages now, without waiting for Qt's resize event; the argument is unused, so null
    // is fine.
    resizeEvent(nullptr);
    w->setParent(pages_.value(i));
    const QRect r = orv::units::twipsToPixels(QRect(xTwips, yTwips, wTwips, hTwips));
    // Page coordinates start below the strip, hence the shift up.
    w->setGeometry(r.translated(0, -kStripHeight));
    // setParent hides the widget, so it must be shown again.
    w->show();
}

void XTab::resizeEvent(QResizeEvent*)
{
    for (QWidget* p : pages_)
        p->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
}

void XTab::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(e->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
}

void XTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The page's border, under the tabs.
    p.setPen(kBorder);
    p.drawRect(QRect(0, kStripHeight, width() - 1, height() - kStripHeight - 1));
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool active = i == current_;
        // Disabled is tested first, so it overrides the active fill.
        if (!enabled_[i]) {
            p.fillRect(r, orv::toQColor(orv::systemColor(15)));
        } else if (active) {
            p.fillRect(r, Qt::white);
        } else {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, kShade);
            p.fillRect(r, g);
        }
        p.setPen(kBorder);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        if (active) {
            // The active tab opens into its page.
            p.setPen(Qt::white);
            p.drawLine(r.left() + 1, kStripHeight, r.right() - 1, kStripHeight);
        }
        p.setFont(active ? bold : font());
        p.setPen(enabled_[i] ? QColor(Qt::black) : kDisabledText);
        p.drawText(r, Qt::AlignCenter, captions_[i]);
    }
}

} // namespace zuruv
