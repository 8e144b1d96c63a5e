#pragma once
// The View menu's zoom commands on an image window: a level from the
// "Zoom in" / "Zoom out" submenus (with the scroll position kept in
// proportion and a floating free-form selection dropped first), and
// "Actual size".

namespace zuvov {

class frmImage;

// "Zoom in" item k (level 15 + k) or "Zoom out" item k (level 15 - k),
// k from 0 to 15.
void zoomInItem(frmImage& form, int k);
void zoomOutItem(frmImage& form, int k);
// Either submenu's command at an explicit level (0 to 30).
void zoomToLevel(frmImage& form, int level);
// "Actual size".
void zoomActualSize(frmImage& form);

} // namespace zuvov
