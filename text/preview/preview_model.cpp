/*
 * Works out the preview's layout from sizes handed in and keeps nothing between calls. The zoom
 * functions make the list's entries, search them and read a number back from one. The others place
 * the page, its shadows, the scroll ranges, the page area and the tab strip, and decide which page
 * buttons are enabled.
 */
#include "preview_model.h"

#include <cstdint>

namespace textorvane::preview {

QStringList zoomEntries()
{
    QStringList out;
    for (int z = 200; z >= 30; z -= 10)
        out << QStringLiteral("%1%").arg(z);
    return out;
}

int findEntry(const QStringList& entries, const QString& text)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

int zoomOf(const QString& entry)
{
    // Text that is not a whole number once a closing percent sign is cut gives 0, so callers can
    // take 0 as "no zoom".
    QString number = entry;
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const int z = number.toInt(&ok);
    return ok ? z : 0;
}

PageGeometry layoutPage(QSize window, QSize display, int zoom)
{
    // The Part multiplies in 16 bits; the list's zooms (30..200) stay in range.
    const auto part = [zoom](int factor) { return static_cast<std::int16_t>(zoom * factor) / 100; };
    const int left = display.width() > window.width() ? 0 : window.width() / 2 - display.width() / 2;
    const int top = window.height() - 1000 >= display.height() ? window.height() / 2 - display.height() / 2 - 910 : 450;
    PageGeometry g;
    g.display = QRect(QPoint(left, top), display);
    g.rightShadow = QRect(left + display.width() - 20, top + part(80), part(120), display.height());
    g.bottomShadow = QRect(left + part(80), top + display.height(), display.width(), part(90));
    return g;
}

ScrollBars scrollBars(QSize display, QSize area, QSize inner)
{
    ScrollBars s;
    if (display.height() > area.height()) {
        // The bar appears by comparison with the outer area, but its maximum is measured against
        // the inner size, since that is what shows the page.
        s.vertical = {true, display.height() - inner.height(), display.height() - area.height()};
    }
    if (display.width() > area.width()) {
        const int over = display.width() - inner.width();
        s.horizontal = {true, over, over};
        s.corner = true;
    }
    return s;
}

QRect pageArea(QSize inner, int toolbarHeight, int tabHeight, int scrollBarWidth)
{
    // The page area ends where tabStrip begins: toolbarHeight + 100 plus this height is
    // inner.height() - tabHeight - 450. Change 100, 550 or tabStrip's 450 together.
    return QRect(80, toolbarHeight + 100, inner.width() - 80 - scrollBarWidth,
                 inner.height() - tabHeight - toolbarHeight - 550);
}

QRect tabStrip(QSize inner, int tabHeight)
{
    return QRect(80, inner.height() - tabHeight - 450, inner.width() - 120, tabHeight);
}

PageButtons pageButtons(int page, int minimum, int maximum, PageButtons before)
{
    PageButtons b = before;
    if (page == minimum) {
        b.next = b.end = true;
    } else if (page == maximum) {
        b.beginning = true;
        b.next = b.end = false;
    } else {
        b.beginning = b.next = b.end = true;
    }
    return b;
}

} // namespace textorvane::preview
