/*
 * Computes window rectangles apart from the widgets that use them: tileRects and cascadeRects do
 * pure arithmetic, while tileSubWindows and cascadeSubWindows collect the visible sub-windows,
 * restore maximised ones and apply the results in the same order. Rectangles are matched to
 * windows by index, so the lists must not be reordered in between. The window list of the menu is
 * rebuilt separately, with the caller keeping the added actions between calls.
 */
#include "window_arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace orv {

QList<QRect> tileRects(int count, const QRect& area, bool vertical)
{
    QList<QRect> out;
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return out;
    // Up to three windows get a lane each; beyond that the count is the rounded-up square root.
    // Five windows give 3 lanes with base 1 and extra 2, so the lanes hold 1, 2 and 2.
    const int lanes = count <= 3 ? count : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    // Across the lanes: columns for vertical tiling, rows for horizontal.
    const int across = vertical ? area.width() : area.height();
    const int along = vertical ? area.height() : area.width();
    const int base = count / lanes, extra = count % lanes;
    for (int lane = 0; lane < lanes; ++lane) {
        // Edges are computed from the full extent, so rounding leaves no gap: 100 pixels in 3
        // lanes break at 0, 33, 66 and 100.
        const int a0 = across * lane / lanes, a1 = across * (lane + 1) / lanes;
        const int inLane = base + (lane >= lanes - extra ? 1 : 0);
        for (int k = 0; k < inLane; ++k) {
            const int b0 = along * k / inLane, b1 = along * (k + 1) / inLane;
            if (vertical)
                out.append(QRect(area.left() + a0, area.top() + b0, a1 - a0, b1 - b0));
            else
                out.append(QRect(area.left() + b0, area.top() + a0, b1 - b0, a1 - a0));
        }
    }
    return out;
}

QList<QRect> cascadeRects(const QList<QSize>& sizes, const QRect& area, int step, int minimum)
{
    QList<QRect> out;
    if (area.width() <= 0 || area.height() <= 0)
        return out;
    // A step of zero would put every window on the same spot.
    step = std::max(step, 1);
    int offset = 0;
    for (const QSize& size : sizes) {
        // With an area of 400 x 300, step 20 and minimum 80, offset 220 still leaves 80 rows, but
        // 240 would leave 60, so that window returns to the corner. At offset 0 there is nowhere
        // better to go.
        if (offset > 0 && (area.width() - offset < minimum || area.height() - offset < minimum))
            offset = 0;
        // The lower bound is itself limited to the room left, because std::clamp needs low <= high
        // even in an area smaller than the minimum.
        const int w = std::clamp(size.width(), std::min(minimum, area.width() - offset), area.width() - offset);
        const int h = std::clamp(size.height(), std::min(minimum, area.height() - offset), area.height() - offset);
        out.append(QRect(area.left() + offset, area.top() + offset, w, h));
        offset += step;
    }
    return out;
}

void cascadeSubWindows(QMdiArea& area, const CascadeRoom& roomFor)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* s : area.subWindowList(QMdiArea::StackingOrder))
        if (!s->isMinimized() && !s->isHidden())
            windows.append(s);
    if (windows.isEmpty())
        return;
    // Remembered before windows are restored and raised, since that can change the activation; it
    // is set again at the end.
    QMdiSubWindow* active = area.activeSubWindow();
    QStyle* style = windows.front()->style();
    const int step = std::max(16, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) +
                                      style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front()));
    const int minimum = 4 * step;
    const QSize room = area.viewport()->size();
    QList<QSize> sizes;
    for (QMdiSubWindow* s : windows) {
        // Restored first, so that the size read below is the normal one and not the maximised one.
        if (s->isMaximized())
            s->showNormal();
        QSize size = s->size();
        if ((size.width() < minimum || size.height() < minimum) && roomFor)
            size = roomFor(s, step, minimum);
        if (size.width() < minimum || size.height() < minimum)
            size = room * 3 / 4;
        // The minimum is applied last and wins: in a room 100 wide, a minimum of 80 beats the
        // three-quarter limit of 75. cascadeRects still cuts the result to the area.
        sizes.append(size.boundedTo(room * 3 / 4).expandedTo(QSize(minimum, minimum)));
    }
    const QList<QRect> rects = cascadeRects(sizes, area.viewport()->rect(), step, minimum);
    for (qsizetype i = 0; i < windows.size() && i < rects.size(); ++i) {
        windows[i]->setGeometry(rects[i]);
        // Raising from the bottom up keeps the stacking order and puts each window above the one
        // it overlaps.
        windows[i]->raise();
    }
    if (active)
        area.setActiveSubWindow(active);
}

void tileSubWindows(QMdiArea& area, bool vertical)
{
    QList<QMdiSubWindow*> windows;
    // The list comes in creation order, so tiling again does not shuffle windows after another one
    // was activated.
    for (QMdiSubWindow* s : area.subWindowList())
        if (!s->isMinimized() && !s->isHidden())
            windows.append(s);
    for (QMdiSubWindow* s : windows)
        if (s->isMaximized())
            s->showNormal();
    const QList<QRect> rects = tileRects(static_cast<int>(windows.size()), area.viewport()->rect(), vertical);
    for (qsizetype i = 0; i < windows.size() && i < rects.size(); ++i)
        windows[i]->setGeometry(rects[i]);
}

void fillWindowList(QMenu& menu, QMdiArea& area, QList<QAction*>& added)
{
    for (QAction* a : added) {
        menu.removeAction(a);
        // Deletion is deferred so that an action still delivering its signal stays valid until
        // control returns to the event loop.
        a->deleteLater();
    }
    added.clear();
    const QList<QMdiSubWindow*> subs = area.subWindowList();
    if (subs.isEmpty())
        return;
    // The separator is recorded too, so the next call removes it along with the entries.
    added.append(menu.addSeparator());
    QMdiSubWindow* current = area.currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* s : subs) {
        QString caption = s->windowTitle();
        // A single ampersand would become an access key: "R&D" is stored as "R&&D" and shown as
        // "R&D".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        ++n;
        // The caption is inserted last, so a "%1" inside a title is not taken for a placeholder.
        QAction* a = menu.addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(caption)
                                           : QStringLiteral("%1 %2").arg(n).arg(caption));
        a->setCheckable(true);
        a->setChecked(s == current);
        // The window may be closed between filling the menu and choosing the entry; the guarded
        // pointer then turns the choice into nothing.
        QPointer<QMdiSubWindow> target(s);
        QPointer<QMdiArea> owner(&area);
        QObject::connect(a, &QAction::triggered, &area, [owner, target] {
            if (owner && target)
                owner->setActiveSubWindow(target);
        });
        added.append(a);
    }
}

} // namespace orv
