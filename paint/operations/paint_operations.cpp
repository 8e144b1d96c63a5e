#include "operations/paint_operations.h"

#include "operations/frm_filt_brow.h"
#include "operations/pixel_effects.h"
#include "operations/scoped_apply.h"

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "forms/update_lock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QScreen>

#include <memory>

namespace zuvov {

void centreOnMainWindow(QWidget& dialog)
{
    QWidget* main = mainWindow().hWnd();
    if (!main || !main->isVisible())
        return;
    const QRect frame = main->frameGeometry();
    dialog.move(frame.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

PaintOperations::PaintOperations() = default;

PaintOperations::~PaintOperations()
{
    if (ImageOperations* ops = imageOperations(); ops == this)
        setImageOperations(nullptr);
}

void PaintOperations::runModal(QDialog& dialog)
{
    if (modal_)
        modal_(dialog);
    else
        dialog.exec();
}

void PaintOperations::run(ImageCommand command, frmImage* active)
{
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
    case ImageCommand::IncreaseRed: mnuColorStep(f, 0); break;
    case ImageCommand::IncreaseGreen: mnuColorStep(f, 1); break;
    case ImageCommand::IncreaseBlue: mnuColorStep(f, 2); break;
    case ImageCommand::ReduceRed: mnuColorStep(f, 3); break;
    case ImageCommand::ReduceGreen: mnuColorStep(f, 4); break;
    case ImageCommand::ReduceBlue: mnuColorStep(f, 5); break;
    default: break;
    }
}

void PaintOperations::closeWindow(OperationWindow window)
{
    if (window == OperationWindow::frmFiltBrow && browser_)
        browser_->close();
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

void PaintOperations::mnuRotate180(frmImage& f)
{
    CommitFloatingFree(f);
    flipOnce(f, false);
    flipOnce(f, true);
    ViewRefresh(f);
    f.Backup();
}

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

} // namespace zuvov
