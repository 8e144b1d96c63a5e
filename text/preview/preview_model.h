#pragma once
// The print preview's arithmetic, all in twips: the zoom list, where the
// page display and its shadows go, the scroll bars' ranges, the page area
// and tab strip, and the page buttons' states.

#include <QRect>
#include <QSize>
#include <QStringList>

namespace textorvane::preview {

// "200%" down to "30%" in steps of 10.
QStringList zoomEntries();
// The list's own prefix search: the first entry that begins with `text`
// (case-insensitive), -1 when none does.
int findEntry(const QStringList& entries, const QString& text);
// The entry's number ("120%" gives 120); 0 when it has none.
int zoomOf(const QString& entry);

struct PageGeometry {
    QRect display;
    QRect rightShadow;
    QRect bottomShadow;
};
// The page display of `displaySize` placed against the window's outer size,
// with its shadows at `zoom` percent. The shadow products are 16-bit as
// the zoom list keeps them.
PageGeometry layoutPage(QSize windowOuter, QSize displaySize, int zoom);

struct ScrollRange {
    bool visible = false;
    int maximum = 0;
    int largeChange = 0;
};
struct ScrollBars {
    ScrollRange vertical;
    ScrollRange horizontal;
    bool corner = false; // shown exactly when the horizontal bar is
};
// Ranges in full int: a long page at a high zoom still scrolls to its end.
ScrollBars scrollBars(QSize display, QSize area, QSize areaInner);

// The page area and the tab strip in the window's client area. The page
// area ends at the vertical scroll bar.
QRect pageArea(QSize inner, int toolbarHeight, int tabHeight, int scrollBarWidth);
QRect tabStrip(QSize inner, int tabHeight);

struct PageButtons {
    bool beginning = true;
    bool next = true;
    bool end = true;
};
// The states after moving to `page` of minimum..maximum ("Previous page"
// is never changed; "Beginning" keeps its state on the first page).
PageButtons pageButtons(int page, int minimum, int maximum, PageButtons before);

} // namespace textorvane::preview
