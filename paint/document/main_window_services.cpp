/*
 * Gives the image windows their way to the main window: one installed services object, or a
 * built-in standalone one when none is set. It also reads the save and undo preferences from the
 * settings store and implements the standalone and MDI-hosted main windows, which differ in how
 * they show a window and find the active one.
 */
#include "document/main_window_services.h"

#include "document/frm_image.h"

#include "basic/basic.h"
#include "forms/ui_services.h"
#include "settings/settings.h"

#include <QMdiSubWindow>

namespace zuvov {

namespace {
MainWindowServices* installed = nullptr;

int settingNumber(const char* key, const char* defaultValue)
{
    const QString v = orv::settings::GetSetting(QString::fromLatin1(kProgramTitle), QStringLiteral("Settings"),
                                                QString::fromLatin1(key), QString::fromLatin1(defaultValue));
    return orv::basic::CInt(orv::basic::Val(v));
}
} // namespace

MainWindowServices& mainWindow()
{
    // Built on the first call and kept until the program ends, so its recorded state outlasts a
    // temporary installation of other services.
    static StandaloneMainWindow standalone;
    return installed ? *installed : standalone;
}

// Only the pointer is kept, so an installed object must be replaced or reset with nullptr before
// it is destroyed.
void setMainWindowServices(MainWindowServices* services) { installed = services; }

std::int32_t MainWindowServices::PickColor() { return orv::forms::pickColor(orv::forms::ColorRequest{}); }

int savePromptSetting() { return settingNumber("SavePrompt", "0"); }

int undoStepLimitSetting()
{
    // With nothing stored the default "1" means unlimited; the step list counts only when the
    // value is 0.
    if (settingNumber("Undoredo", "1") != 0)
        return -1;
    // The preferences' step list: 5, 10, ... 30; an index beyond it keeps
    // the smallest limit rather than none.
    const int index = settingNumber("UndoSteps", "0");
    // Index 2 gives 15 steps; -1 or 6 gives 5.
    return index >= 0 && index <= 5 ? 5 * (index + 1) : 5;
}

void StandaloneMainWindow::showImageWindow(frmImage& window)
{
    window.show();
    active_ = &window;
}

frmImage* StandaloneMainWindow::activeForm()
{
    // An unloaded window may still exist as an object, so it is ruled out here; a destroyed one
    // has already cleared the QPointer.
    if (active_ && active_->unloaded())
        return nullptr;
    return active_.data();
}

void StandaloneMainWindow::activate(frmImage* window)
{
    // Set before Form_Activate runs, so code reached from there already finds this window active.
    active_ = window;
    if (window)
        window->Form_Activate();
}

bool StandaloneMainWindow::MySaveAs(frmImage& window)
{
    ++saveCalls;
    lastSaved = &window;
    return false;
}

void MdiHostedMainWindow::showImageWindow(frmImage& window)
{
    // The area is held by a QPointer, so once it is destroyed both overrides fall back to the
    // standalone behaviour.
    if (!area_) {
        StandaloneMainWindow::showImageWindow(window);
        return;
    }
    QMdiSubWindow* sub = area_->addSubWindow(&window);
    sub->show();
    area_->setActiveSubWindow(sub);
}

frmImage* MdiHostedMainWindow::activeForm()
{
    if (!area_)
        return StandaloneMainWindow::activeForm();
    QMdiSubWindow* sub = area_->activeSubWindow();
    // The cast also yields nullptr when the active child holds some other kind of widget.
    return sub ? qobject_cast<frmImage*>(sub->widget()) : nullptr;
}

int StandaloneMainWindow::savePrompt() { return savePromptSetting(); }
int StandaloneMainWindow::undoStepLimit() { return undoStepLimitSetting(); }

} // namespace zuvov
