#pragma once
// The frame every pixel command of the Image menu runs in: the scope
// decision (S1), the work copy (S2), the routine (S3, the caller's), the
// write-back (S4: W-R, W-F, W-FC), the view refresh (S5) and the undo push
// (S6); the window refit after a change of the picture's size; and the
// commit of a floating free-form selection that the whole-image commands
// make first.

#include "operations/pixel_effects.h"

#include "gdi/gdi.h"

#include <QImage>

namespace zuvov {

class frmImage;

enum class Scope { Rectangle, FreeForm, WholeImage };

// Which routine family runs: it fixes the roles of the two pictures and the
// free-form write-back.
enum class Family { Effect, ColourStep, FrameStyle };

// S1: a floating rectangle first, then a floating free-form selection,
// otherwise the whole image.
Scope ScopeOf(frmImage& form);

// S2's two pictures, in the roles of the routine family: the routine gets
// `work` and `target` (both hold the source picture).
struct ScopeWork {
    Scope scope = Scope::WholeImage;
    Family family = Family::Effect;
    Surface work;
    Surface target;
    // The holder before the routine (free-form scope): its key pixels are
    // the outline.
    QImage outline;
    // Whether the effects leave key pixels alone (the free-form scope now).
    bool spareKey() const { return scope == Scope::FreeForm; }
    // The picture that holds the result for the image: the holder's side in
    // the selection scopes, PicMerge's in the whole image.
    const QImage& result() const;
};

// S1 and S2.
ScopeWork PrepareScope(frmImage& form, Family family);
// S4, S5 and S6 after the routine ran on `w`.
void FinishScope(frmImage& form, ScopeWork& w);

// W-R: the holder (already holding the result) goes into PicMerge at the
// selection's place, and the floating rectangle ends.
void WriteBackRect(frmImage& form);
// W-F: the holder goes onto the picture beneath at the floating box's
// place, leaving out key pixels; PicMerge takes the result and the
// free-form selection ends.
void WriteBackFree(frmImage& form);
// W-FC: the stepped holder's pixels outside the outline (the key pixels of
// `outline`, the holder before the step) return to the key; then W-F.
void WriteBackFreeStep(frmImage& form, const QImage& outline);

// S5: the view shows PicMerge again.
void ViewRefresh(frmImage& form);

// After a change of the picture's size: a normal window takes the picture
// plus the rulers (when shown) plus 120 twips across and 420 down; a
// maximised or minimised one is left as it is.
void RefitImageWindow(frmImage& form);

// The view at the zoom factor for the picture's present size.
void SizeViewToPicture(frmImage& form);

// Lays a floating free-form selection into the picture where it floats
// (no undo state); false when none floats.
bool CommitFloatingFree(frmImage& form);

// S2 of the whole-image scope: picsource takes PicMerge's image; the
// picture it held before is offered for the routine's result.
void CopyToPicsource(frmImage& form);

// Int(view / factor), robust against the factor's own rounding.
int imagePixels(double view, double factor);

} // namespace zuvov
