#pragma once
// The floating items of an image window: the rectangle selection (PicSelect
// with SelectImage and its dotted border), the free-form selection
// (PicFreeSelect, cut to its pixels by a window region) and the floating
// text (lbltext). FloatingItems handles their drags, with the 20 ms
// followers that read the pointer through orv::pointer() (tests script it),
// and settles them into the picture when a left press on the view asks.
//
// The module procedures CopySelection, MakeSelection and ShapeMe are here
// too; Select all, Paste and the other Edit commands call them.

#include "color/color.h"

#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

namespace orv::forms {
class PictureBox;
}

namespace zuvov {

class frmImage;
class CanvasContext;

// Back colour of the selection holder and the floating free-form selection;
// pixels of it are transparent in a free-form selection.
inline constexpr orv::OleColor kTransparentKey = 0x008894A0u;

class FloatingItems : public QObject {
    Q_OBJECT
public:
    // `view` is the frame's context that shows the picture (nullptr: the
    // window's view is set directly).
    explicit FloatingItems(frmImage& form, CanvasContext* view = nullptr);

    // ---- settling, in this order, at a left press on the view
    // Prints shown floating text into the picture and hides it; true when
    // there was some (the press then ends).
    bool printText();
    // Copies a shown floating rectangle into the picture, disables Cut and
    // Copy and pushes an undo state; the press goes on.
    bool commitRect();
    // Lays a shown floating free-form selection into the picture, pushes an
    // undo state and sets SkipLasso; true when there was one (the press ends).
    bool commitFree();

    // A rectangle was just taken from the picture: the first drag press with
    // "Cut and drag" blanks its source.
    void rectTaken() { rectSourcePending_ = true; }
    // A lasso was just made floating; `cut`: its pixels left a hole in
    // Pic1BU, so dropping it would lose them.
    void freeTaken(bool cut)
    {
        freeCut_ = cut;
        freeDragged_ = false;
    }
    // The floating rectangle was taken from the picture and not dragged
    // yet; a Cut, Paste or Select none ends that.
    bool rectSourcePending() const { return rectSourcePending_; }
    void rectDropped() { rectSourcePending_ = false; }
    // The floating free-form selection still lies over its own pixels in
    // the picture ("Copy and drag", neither dragged nor pasted).
    bool freeSourceIntact() const;
    // The floating free-form selection holds pixels that are no longer in
    // the picture beneath it ("Cut and drag", not pasted).
    bool freeHoldsLiftedPixels() const;

    // The view's factor changed by `ratio` (new / old): shown floating text
    // and a shown free-form selection keep their place on the picture, the
    // text its size on the picture (the rectangle selection is scaled by
    // the zoom model itself).
    void followZoom(double ratio);

    // ---- drags (the widgets' mouse handlers; no button is looked at)
    void PicSelect_MouseDown();
    void PicSelect_MouseUp();
    void Timer1_Timer();
    void PicFreeSelect_MouseDown();
    void PicFreeSelect_MouseUp();
    void TimerFS_Timer();
    void lbltext_MouseDown();
    void lbltext_MouseUp();
    void Timer3_Timer();
    // Moves over the floating selections: marks and readout at (x, y) in the
    // item's own scale.
    void SelectImage_MouseMove(float x, float y);
    void PicFreeSelect_MouseMove(float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pointer read into CursorPos and snapped to the zoom grid.
    QPoint snappedPointer();
    void floatingMarks(QWidget* item, double x, double y);
    // A drag's start: the pointer's offset from the item, and its follower on.
    void grab(QWidget* item, int& offsetX, int& offsetY, QTimer* follower);
    void follow(QWidget* item, int offsetX, int offsetY);
    // The selection rectangle from the floating box, in image pixels.
    void rectFromBox();
    void showPicture();

    frmImage& form_;
    CanvasContext* view_;
    bool rectSourcePending_ = false;
    bool freeCut_ = false;
    bool freeDragged_ = false;
};

// Copies the selection rectangle (SelectLeft, SelectTop, Selectwidth,
// Selectheight of `form`) of src into holder at 1:1.
void CopySelection(frmImage& form, orv::forms::PictureBox* src, orv::forms::PictureBox* holder);
// The same for the main window's active image window (the third argument is
// not used).
void CopySelection(orv::forms::PictureBox* src, orv::forms::PictureBox* holder, QWidget* unused = nullptr);

// Turns the closed lasso (LassoLeft ... LassoBottom, the outline in PicMask)
// into the floating free-form selection.
void MakeSelection(frmImage& form);

// Gives `name2` a window region without its pixels of `color`, row by row
// (a picture box through its picture, another widget through what it shows).
// name1 is not used.
void ShapeMe(orv::OleColor color, bool horizontalScan, QWidget* name1, QWidget* name2);

} // namespace zuvov
