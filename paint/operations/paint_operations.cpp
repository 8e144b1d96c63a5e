/*
 * Runs the Image menu's commands on one image window and opens the converter. A command arrives
 * through run, which hands it to its own method. Flips, turns and resizing replace the picture in
 * PicMerge themselves, while the colour step, effects and frames work on the surfaces from
 * PrepareScope and hand them back through FinishScope. The effect, frame and resize dialogs leave
 * their answers in the shared ToolState, which is read only after the dialog has been destroyed.
 */
#include "operations/paint_operations.h"

#include "operations/form2.h"
#include "operations/frame_styles.h"
#include "operations/frm_add_bord.h"
#include "operations/frm_imgprops.h"
#include "operations/frm_resize.h"
#include "operations/frm_bwiz.h"
#include "operations/frm_filt_brow.h"
#include "operations/pixel_effects.h"
#include "operations/scoped_apply.h"

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "forms/ui_services.h"
#include "units/units.h"
#include "forms/update_lock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QSlider>
#include <QScreen>

#include "basic/basic.h"

#include <memory>

namespace zuvov {

// Leaves the dialog where it is when the main window is missing or hidden. Half the dialog's size
// is taken by integer division, so a dialog 401 pixels wide starts 200 to the left of the centre.
void centreOnMainWindow(QWidget& dialog)
{
    QWidget* main = mainWindow().hWnd();
    if (!main || !main->isVisible())
        return;
    const QRect frame = main->frameGeometry();
    dialog.move(frame.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

PaintOperations::PaintOperations() = default;

// Unregisters only itself: if another object has since been registered as the image operations,
// that registration stays.
PaintOperations::~PaintOperations()
{
    if (ImageOperations* ops = imageOperations(); ops == this)
        setImageOperations(nullptr);
}

// The result of exec is dropped, so callers learn the outcome from ToolState. An installed runner
// may return with the dialog still open, which is why several callers test isVisible and close it
// afterwards.
void PaintOperations::runModal(QDialog& dialog)
{
    if (modal_)
        modal_(dialog);
    else
        dialog.exec();
}

void PaintOperations::run(ImageCommand command, frmImage* active)
{
    // Convert needs no image window, so it is handled before the test that turns away a null or
    // unloaded one.
    if (command == ImageCommand::Convert) {
        convert_Click();
        return;
    }
    if (!active || active->unloaded())
        return;
    frmImage& f = *active;
    switch (command) {
    case ImageCommand::FlipV: mnuFlip(f, false); break;
    case ImageCommand::FlipH: mnuFlip(f, true); break;
    case ImageCommand::Rotate90: mnuQuarterTurn(f, 90); break;
    case ImageCommand::Rotate180: mnuRotate180(f); break;
    case ImageCommand::Rotate270: mnuQuarterTurn(f, 270); break;
    case ImageCommand::FiltBrow: mnuFiltBrow(f); break;
    case ImageCommand::BorderWiz: mnuBorderWiz(f); break;
    case ImageCommand::AddBorders: mnuAddBorders(f); break;
    case ImageCommand::Resize: mnuResize(f); break;
    case ImageCommand::ImageProperties: mnuImageProperties(f); break;
    case ImageCommand::IncreaseRed: mnuColorStep(f, 0); break;
    case ImageCommand::IncreaseGreen: mnuColorStep(f, 1); break;
    case ImageCommand::IncreaseBlue: mnuColorStep(f, 2); break;
    case ImageCommand::ReduceRed: mnuColorStep(f, 3); break;
    case ImageCommand::ReduceGreen: mnuColorStep(f, 4); break;
    case ImageCommand::ReduceBlue: mnuColorStep(f, 5); break;
    default: break;
    }
}

// The pointers are QPointers: they turn null when their dialog is destroyed, so asking for a
// window that is not open does nothing. Apart from the converter, each dialog belongs to the
// command that is showing it, so it is closed here and never deleted.
void PaintOperations::closeWindow(OperationWindow window)
{
    if (window == OperationWindow::frmFiltBrow && browser_)
        browser_->close();
    if (window == OperationWindow::frmBWiz && wizard_)
        wizard_->close();
    if (window == OperationWindow::frmAddBord && borders_)
        borders_->close();
    if (window == OperationWindow::frmResize && resize_)
        resize_->close();
    if (window == OperationWindow::frmImgprops && properties_)
        properties_->close();
    if (window == OperationWindow::Form2 && converter_)
        converter_->close();
}

// ---- flips and turns ------------------------------------------------------------

namespace {

// picsource takes PicMerge's image, PicMerge the mirrored picture.
void flipOnce(frmImage& f, bool horizontal)
{
    CopyToPicsource(f);
    Surface turned;
    FlipPicture(turned, Surface(f.picsource->image()), horizontal);
    f.PicMerge->setAutoSize(true);
    f.PicMerge->setPicture(turned.image());
}

} // namespace

void PaintOperations::mnuFlip(frmImage& f, bool horizontal)
{
    // The picture beneath a floating free-form selection would come back
    // unturned with its later commit: it is laid down first.
    CommitFloatingFree(f);
    flipOnce(f, horizontal);
    ViewRefresh(f);
    f.Backup();
}

// A half turn made of two flips, one on each axis. In a 4 x 3 picture the pixel at (0,0) goes to
// (0,2), then to (3,2). The second flip starts from the first one's result because flipOnce reads
// PicMerge afresh. Refresh and Backup come once, after both.
void PaintOperations::mnuRotate180(frmImage& f)
{
    CommitFloatingFree(f);
    flipOnce(f, false);
    flipOnce(f, true);
    ViewRefresh(f);
    f.Backup();
}

// A turn by 90 or 270 degrees exchanges width and height: 640 x 480 becomes 480 x 640. So the
// view, window and rulers are fitted again here, which the flips don't need. The update lock lasts
// until the method returns and covers all of these steps.
void PaintOperations::mnuQuarterTurn(frmImage& f, double angle)
{
    const orv::forms::UpdateLock lock(mainWindow().hWnd());
    CommitFloatingFree(f);
    CopyToPicsource(f);
    Surface turned;
    RotatePicture(Surface(f.picsource->image()), turned, angle);
    f.PicMerge->setAutoSize(true);
    f.PicMerge->setPicture(turned.image());
    SizeViewToPicture(f);
    RefitImageWindow(f);
    ViewRefresh(f);
    f.Picsize();
    f.drawrulers();
    f.Backup();
}

// ---- colour step and effects ------------------------------------------------------

void PaintOperations::mnuColorStep(frmImage& f, int mode)
{
    ScopeWork w = PrepareScope(f, Family::ColourStep);
    ColorStep(w.work, w.target, mode, mainWindow().Pb());
    FinishScope(f, w);
}

void PaintOperations::mnuFiltBrow(frmImage& f)
{
    // Watches the window while the dialog runs and events are processed, since either may destroy
    // it and leave f dangling. After that point only form is used.
    QPointer<frmImage> form(&f);
    ScopeWork w = PrepareScope(f, Family::Effect);
    ToolState& ts = toolState();
    {
        auto dialog = std::make_unique<frmFiltBrow>();
        browser_ = dialog.get();
        dialog->Startup(w.work.image(), w.spareKey());
        dialog->FiltList->setCurrentRow(0);
        centreOnMainWindow(*dialog);
        runModal(*dialog);
        if (dialog->isVisible())
            dialog->close();
    }
    // The flag is cleared once it has been read, so this cancel doesn't carry over to the next
    // run. Returning here skips FinishScope.
    if (ts.FiltCancel) {
        ts.FiltCancel = false;
        return;
    }
    // The windows under the closed dialog repaint before the effect runs;
    // no input is taken in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!form || form->unloaded())
        return;
    runEffect(ts.FiltIndex, w.work, w.target, mainWindow().Pb(), ts.FiltLevel, w.spareKey());
    FinishScope(*form, w);
}

// ---- frames -----------------------------------------------------------------------

void PaintOperations::mnuBorderWiz(frmImage& f)
{
    if (!f.PicFreeSelect->isHidden()) {
        orv::forms::msgBox(QStringLiteral("If selecting an area for this function the area must be rectangular!"),
                           orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Information,
                           QString::fromLatin1(kProgramTitle));
        return;
    }
    ScopeWork w = PrepareScope(f, Family::FrameStyle);
    ToolState& ts = toolState();
    {
        auto wizard = std::make_unique<frmBWiz>();
        wizard_ = wizard.get();
        // The wizard reopens with the last settings kept in ToolState. Zero counts as not yet set:
        // the width then starts at 20 and the other two sliders at half their maximum, rounded
        // half to even, so a maximum of 255 gives 127.5 and then 128.
        wizard->BordList->setCurrentRow(ts.BWizStyle > 0 ? ts.BWizStyle : 0);
        wizard->SL1->setValue(ts.BWizWidth != 0 ? ts.BWizWidth : 20);
        wizard->SL2->setValue(ts.BWizHighlight != 0
                                  ? ts.BWizHighlight
                                  : static_cast<int>(orv::basic::roundHalfEven(wizard->SL2->maximum() / 2.0)));
        wizard->SL3->setValue(ts.BWizShadow != 0
                                  ? ts.BWizShadow
                                  : static_cast<int>(orv::basic::roundHalfEven(wizard->SL3->maximum() / 2.0)));
        wizard->hc->setBackColor(ts.BWizColor);
        const orv::OleColor back = w.scope == Scope::WholeImage ? f.picsource->backColor() : f.PicSelect->backColor();
        wizard->Startup(w.target.image(), back);
        centreOnMainWindow(*wizard);
        runModal(*wizard);
        if (wizard->isVisible())
            wizard->close();
    }
    if (ts.BWizCancel) {
        ts.BWizCancel = false;
        return;
    }
    FrameSettings s;
    s.style = ts.BWizStyle;
    s.width = ts.BWizWidth;
    s.frameWidth = ts.BWizFrameWidth;
    s.highlight = ts.BWizHighlight;
    s.shadow = ts.BWizShadow;
    s.colour = ts.BWizColor;
    // The target comes before the work surface here, the reverse of the order in ColorStep and
    // runEffect.
    runFrameStyle(s, w.target, w.work, mainWindow().Pb());
    FinishScope(f, w);
    // The flag stays set after a finished frame, so the next wizard has to clear it before its
    // settings are applied.
    ts.BWizCancel = true;
}

// ---- borders, resize, properties ------------------------------------------------------

void PaintOperations::mnuAddBorders(frmImage& f)
{
    QPointer<frmImage> form(&f);
    {
        // The dialog is given the image window itself, and no answer is read back from ToolState.
        // All that is left to do afterwards is refit the window, if it still exists.
        auto dialog = std::make_unique<frmAddBord>(&f);
        borders_ = dialog.get();
        centreOnMainWindow(*dialog);
        runModal(*dialog);
        if (dialog->isVisible())
            dialog->close();
    }
    // By OK or by the close box: the window fits the picture.
    if (form && !form->unloaded())
        RefitImageWindow(*form);
}

void PaintOperations::mnuResize(frmImage& f)
{
    ToolState& ts = toolState();
    QPointer<frmImage> form(&f);
    {
        auto dialog = std::make_unique<frmResize>(f.PicMerge->scaleWidth(), f.PicMerge->scaleHeight());
        resize_ = dialog.get();
        dialog->open();
        centreOnMainWindow(*dialog);
        runModal(*dialog);
        if (dialog->isVisible())
            dialog->close();
    }
    if (ts.ResizeCancel || !form || form->unloaded())
        return;
    // The dialog answers in twips. At 15 twips per pixel, 9600 twips give 640 pixels, while 7
    // twips give 0.47, which rounds to 0 and is turned away below.
    const int w = static_cast<int>(orv::basic::roundHalfEven(ts.ResizeWidth / orv::units::twipsPerPixelX()));
    const int h = static_cast<int>(orv::basic::roundHalfEven(ts.ResizeHeight / orv::units::twipsPerPixelY()));
    if (w < 1 || h < 1)
        return;
    // Shrinking averages the area under each new pixel; enlarging repeats pixels.
    const Surface old(f.PicMerge->image());
    Surface next(w, h, orv::translateColor(f.picsource1->backColor()));
    // If no surface of the new size could be made, the command ends with the picture unchanged.
    if (next.isNull())
        return;
    orv::gdi::stretchBlt(next, 0, 0, w, h, old, 0, 0, old.width(), old.height(), orv::gdi::SRCCOPY,
                         orv::gdi::HALFTONE);
    f.PicMerge->setAutoSize(true);
    f.PicMerge->setPicture(next.image());
    SizeViewToPicture(f);
    ViewRefresh(f);
    RefitImageWindow(f);
    f.Picsize();
    f.drawrulers();
    f.Backup();
}

void PaintOperations::mnuImageProperties(frmImage& f)
{
    auto dialog = std::make_unique<frmImgprops>();
    properties_ = dialog.get();
    dialog->fill(f);
    centreOnMainWindow(*dialog);
    runModal(*dialog);
}

void PaintOperations::convert_Click()
{
    // The converter is modeless and outlives this call, so no smart pointer owns it: closing it
    // deletes it, and converter_ then turns null, so the next call makes a new one. While it
    // exists, the same window is shown again and brought to the front.
    if (!converter_) {
        converter_ = new Form2();
        converter_->setAttribute(Qt::WA_DeleteOnClose);
    }
    converter_->show();
    converter_->raise();
    converter_->activateWindow();
}

} // namespace zuvov

// Null before the first convert_Click and again once the closed converter has been deleted.
zuvov::Form2* zuvov::PaintOperations::converter() const { return converter_; }
