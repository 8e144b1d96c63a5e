#pragma once
// The zoom model: 31 levels from 1:16 (level 0) through 1:1 (15) to 16:1
// (30), the factor of each, the check marks of the main window's zoom menus
// (a model its menus bind to), the magnifier's one-level step and the
// adjustment the zoom commands run after a change of level.

#include <QObject>

#include <array>

namespace orv::forms {
class PictureBox;
class StretchImage;
}

namespace zuvov {

class frmImage;

// View pixels per picture pixel at a level (clamped to 0-30).
double factorOfLevel(int level);

// Check marks of "Zoom in" (mnuZoomInX: "1:1", "2:1" ... "16:1") and
// "Zoom out" (mnuZoomOutX: "1:1", "1:2" ... "1:16") and whether
// "Actual size" is enabled.
class ZoomMenus : public QObject {
    Q_OBJECT
public:
    std::array<bool, 16> zoomIn{};
    std::array<bool, 16> zoomOut{};
    bool actualEnabled = false;

    ZoomMenus() { zoomIn[0] = zoomOut[0] = true; }
    // Sets the marks for a level and reports the change.
    void show(int level);

signals:
    void changed();
};

// The program's zoom menu model.
ZoomMenus& zoomMenus();

// Sets `form`'s factor from its factorlevel and the menus' marks.
void SetZoomFactor(frmImage& form);
// The same on the main window's active image window (nothing without one).
void SetZoomFactor();

// One level in or out on `form` (the active window): resizes the view and
// PicBG, scales the floating rectangle selection and lays out the scroll
// bars. A step beyond level 0 or 30 changes nothing.
void ZoomStep(frmImage& form, bool zoomIn);

// After a zoom command: scales the floating rectangle selection by
// ToolState::ZoomRatio and pulls the view back inside the frame.
void AdjustAfterZoom(frmImage& form);
void AdjustAfterZoom();

} // namespace zuvov
